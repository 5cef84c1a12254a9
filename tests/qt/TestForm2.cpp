// The instructions panel on the offscreen platform: created hidden and docked
// by the first tick, shown and hidden by "软件使用说明", kept against the main
// window's right edge, recreated after the window system closes it.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"

#include "app/qt/Fonts.h"
#include "app/qt/Form2.h"

#include <QLabel>
#include <QPointer>

using namespace testsupport;

namespace {

// Null when there is no panel and also when there are several, so each check of panel() also rules
// out duplicates. Tests call it again after steps that may replace the panel.
app::Form2 *panel()
{
    const QList<app::Form2 *> p = livePanels();
    return p.size() == 1 ? p.first() : nullptr;
}

// Where the panel belongs, in pixels, for the main window as it is now.
QRect dockedRect(const QWidget *form1)
{
    // Uses the frame and not the client area, since the panel sits beside the outer edge.
    return design::dockedPanelPixels(form1->frameGeometry());
}

} // namespace

class TestForm2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstTickCreatesItHiddenAndDocked();
    void clickBeforeAnyTickShowsItDocked();
    void clicksAlternate();
    void followsTheMainWindow();
    void recreatedAfterTheWindowSystemClosesIt();
    void clicksOnThePanelDoNothing();
    void panelAsDesigned();
    void closingTheMainWindowTakesThePanel();

private:
    std::unique_ptr<app::Form1> m_form;
};

void TestForm2::initTestCase()
{
    app::fonts::installSubstitutes();
}

void TestForm2::init()
{
    // A panel left over from the test before would make panel() count two and return null.
    QVERIFY(livePanels().isEmpty());
    m_form = makeForm();
}

void TestForm2::cleanup()
{
    m_form.reset();
    // Objects given to deleteLater() wait for an event loop. Sending their events here removes
    // them before the next init() checks that no panel is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestForm2::firstTickCreatesItHiddenAndDocked()
{
    QVERIFY(livePanels().isEmpty()); // nothing refers to it while Form1 loads
    m_form->show();
    // QTRY_VERIFY runs the event loop while it waits, which is what lets the first tick arrive.
    QTRY_VERIFY(panel());
    QVERIFY(!panel()->isVisible());
    QCOMPARE(panel()->frameGeometry(), dockedRect(m_form.get()));
}

void TestForm2::clickBeforeAnyTickShowsItDocked()
{
    m_form->show();
    // No event loop has run yet, so no tick has come.
    QVERIFY(livePanels().isEmpty());
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // Checked straight after the click, with no waiting, so the click itself has to create, dock
    // and show the panel.
    QVERIFY(panel());
    QVERIFY(panel()->isVisible());
    QCOMPARE(panel()->frameGeometry(), dockedRect(m_form.get()));
}

void TestForm2::clicksAlternate()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QPushButton *c4 = command(m_form.get(), 4);
    // Six clicks over three places try each place both ways: (40, 30) is used at i = 0, when the
    // click shows the panel, and at i = 3, when it hides it.
    const QPoint moves[] = {{40, 30}, {200, 90}, {10, 300}};
    for (int i = 0; i < 6; ++i) {
        m_form->move(moves[i % 3]);
        QTest::qWait(120); // ticks dock the hidden panel too
        QTest::mouseClick(c4, Qt::LeftButton);
        QVERIFY(panel());
        // The panel starts hidden, so clicks 0, 2 and 4 show it and clicks 1, 3 and 5 hide it.
        QCOMPARE(panel()->isVisible(), i % 2 == 0);
        QCOMPARE(panel()->frameGeometry(), dockedRect(m_form.get()));
    }
    QCOMPARE(livePanels().size(), 1);
}

void TestForm2::followsTheMainWindow()
{
    m_form->show();
    QTRY_VERIFY(panel());
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // Taken once before the moves: following may change the position but not the size.
    const QSize size = panel()->size();
    // The last place puts the main window partly off the left edge, where the panel must still
    // follow.
    for (const QPoint to : {QPoint(0, 0), QPoint(333, 77), QPoint(-150, 500)}) {
        m_form->move(to);
        // One tick, 50 ms, should do; allow for a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(panel()->pos(), dockedRect(m_form.get()).topLeft(), 500);
        QCOMPARE(panel()->size(), size);
        QVERIFY(panel()->isVisible());
    }
}

void TestForm2::recreatedAfterTheWindowSystemClosesIt()
{
    m_form->show();
    QTRY_VERIFY(panel());
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // The QPointer turns null when the panel is deleted, which tells a new panel apart from the
    // old one merely hidden.
    QPointer<app::Form2> first = panel();
    QVERIFY(first->close());
    QTRY_VERIFY(first.isNull());
    QTRY_VERIFY(panel());
    // The replacement comes up hidden although the closed panel was showing.
    QVERIFY(!panel()->isVisible());
    QCOMPARE(panel()->frameGeometry(), dockedRect(m_form.get()));
    // A single click is enough to show it, so the alternation starts afresh from hidden.
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    QVERIFY(panel()->isVisible());
    QCOMPARE(livePanels().size(), 1);
}

void TestForm2::clicksOnThePanelDoNothing()
{
    m_form->show();
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // Kept as a plain pointer to compare later: the clicks must leave this very object in place,
    // not a new one that looks the same.
    app::Form2 *p = panel();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    const QRect before = p->frameGeometry();
    auto *label = p->findChild<QLabel *>(design::qs(design::kForm2LabelName));
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    QCOMPARE(panel(), p);
    QVERIFY(p->isVisible());
    QCOMPARE(p->frameGeometry(), before);
    QCOMPARE(label->text(), design::qs(design::instructions(kPhone.toStdU16String())));
}

void TestForm2::panelAsDesigned()
{
    m_form->show();
    QTRY_VERIFY(panel());
    app::Form2 *p = panel();
    // With no parent, the panel is not deleted or stacked as a child of the main window.
    QCOMPARE(p->parent(), nullptr);
    QCOMPARE(p->windowTitle(), design::qs(design::kForm2Caption));
    // Compares the whole type and not one bit, because types such as Qt::Tool and Qt::Dialog
    // contain the Qt::Window bit. The mask strips hints such as the frameless one.
    QCOMPARE(p->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(p->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(p->windowFlags() & Qt::WindowStaysOnTopHint));
    // This hint and the attribute below work together: the panel neither takes the focus on
    // request nor becomes active when shown.
    QVERIFY(p->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(p->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!p->isModal());

    auto *label = p->findChild<QLabel *>(design::qs(design::kForm2LabelName));
    QVERIFY(label);
    QCOMPARE(label->text(), design::qs(design::instructions(kPhone.toStdU16String())));
    const QRect place = design::pixels(design::kForm2Label);
    QCOMPARE(label->geometry(), place);
    QCOMPARE(label->font().family(), design::qs(design::faceName(design::kForm2LabelFont.face)));
    QCOMPARE(label->font().pixelSize(), design::pixelSize(design::kForm2LabelFont));
    QCOMPARE(label->font().weight(), QFont::Weight(design::kForm2LabelFont.weight));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // The label fills its own background, so its colour has to equal the panel's or its rectangle
    // would stand out.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), p->palette().color(QPalette::Window));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    // The label keeps its size whatever the panel's; text past its bottom is cut off.
    p->resize(600, 600);
    QCOMPARE(label->size(), place.size());
}

void TestForm2::closingTheMainWindowTakesThePanel()
{
    m_form->show();
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // Makes sure that the panel is showing first; otherwise finding it hidden after the close
    // would prove nothing.
    QVERIFY(panel()->isVisible());
    QVERIFY(m_form->close());
    // Checked without running the event loop, so the panel must go down during close() itself. The
    // form object still exists here, since only cleanup() destroys it.
    QVERIFY(!panel()->isVisible());
    QVERIFY(!m_form->isVisible());
}

QTEST_MAIN(TestForm2)
#include "TestForm2.moc"
