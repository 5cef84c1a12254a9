// The query window on the offscreen platform: controls as designed, the two
// display states, the lookup with its message box, the keyboard.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"

#include "app/qt/CaptionButton.h"
#include "app/qt/Fonts.h"
#include "app/qt/Translations.h"

#include <QMenu>

#include <QFontInfo>
#include <QLabel>
#include <QTimer>

using namespace testsupport;

namespace {

// A record of the fixture roster.
const QString kId1 = QStringLiteral("340822199001010018");
// Belongs with kId1: the pair is a hit, while kId1 with 24030100102 is a miss.
const QString kTicket1 = QStringLiteral("24030100101");

// Asks isHidden() and not isVisible(), so the answer depends on each control's own state and not
// on whether the form is on screen. Only direct children count, which leaves out widgets nested
// inside a control. The names are sorted because the order of creation means nothing here; a list
// compared with this one has to be sorted the same way.
QStringList shownControls(QWidget *form)
{
    QStringList shown;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            shown << w->objectName();
    shown.sort();
    return shown;
}

QStringList entryState()
{
    return design::shownIn(design::Shown::Entry);
}

QStringList resultState()
{
    return design::shownIn(design::Shown::Result);
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void startUpState();
    void query_data();
    void query();
    void notFoundBox();
    void lookupFailureKeepsEntries();
    void queryAgainEmptiesEverything();
    void tabOrder_data();
    void tabOrder();
    void enterAndEscapePressNothing();
    void captionsAlignInTheFacesUsed();
    void captionsWrap();
    void endingHidesEverythingAndStopsTheTimer_data();
    void endingHidesEverythingAndStopsTheTimer();

private:
    void showResultState();
    std::unique_ptr<app::Form1> m_form;
};

void TestForm1::initTestCase()
{
    app::fonts::installSubstitutes();
    // Installed on the application once, before any form exists. window() relies on it for the
    // context menu's text.
    QVERIFY(app::installChineseTranslations(*qApp));
}

void TestForm1::init()
{
    m_form = makeForm();
    m_form->show();
    // Waits for the window to be active and not merely exposed, because
    // QApplication::focusWidget() gives null while no window of the program has the focus, and
    // several tests compare it.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestForm1::cleanup()
{
    m_form.reset();
}

// Brings a form in the entry state to the result state with a pair that is in the roster. A hit
// opens no message box, so query() must return false.
void TestForm1::showResultState()
{
    QVERIFY(!testsupport::query(m_form.get(), kId1, kTicket1));
    QCOMPARE(shownControls(m_form.get()), resultState());
}

void TestForm1::window()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), design::qs(design::kForm1Caption));
    QCOMPARE(m_form->size(), design::form1ClientPixels());
    // Run again at other scale factors: the design holds in logical pixels
    // while the window really renders at the device ratio.
    QCOMPARE(m_form->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags f = m_form->windowFlags();
    QVERIFY(f & Qt::WindowTitleHint);
    QVERIFY(f & Qt::WindowSystemMenuHint);
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(f & Qt::FramelessWindowHint));
    // Qt::Dialog contains the Qt::Window bit, so testing that bit alone would accept a dialog too.
    // Masking out the type and comparing it whole tells the two apart.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Window);
    // For an icon without sizes, value(0) gives an invalid QSize, so a missing icon fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(m_form->windowIcon().availableSizes().value(0), QSize(48, 48));

    auto *timer = m_form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), design::kTimer1IntervalMs);
    // The timer must already run once the form is shown; the last test checks that ending the
    // program stops it.
    QVERIFY(timer->isActive());

    // Nothing has a default or cancel role: no button is the default one.
    for (QPushButton *b : m_form->findChildren<QPushButton *>()) {
        QVERIFY(!b->isDefault());
        // An auto-default button in a dialog becomes the default one when it gets the focus, so
        // both properties have to be off.
        QVERIFY(!b->autoDefault());
    }
    // Qt's own texts are Chinese too, such as the text boxes' context menu.
    std::unique_ptr<QMenu> menu(text1(m_form.get(), 0)->createStandardContextMenu());
    // Undo is the first action of the standard menu. The caller owns that menu, hence the
    // unique_ptr above.
    const QString undo = menu->actions().value(0)->text();
    QVERIFY2(undo.contains(QStringLiteral("撤")), qPrintable(undo));

    // Every text box takes text of any length.
    for (int i = 0; i < 4; ++i)
        QVERIFY(text1(m_form.get(), i)->maxLength() >= 1 << 30);
}

void TestForm1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("red");

    // One row per designed control, those of the result state included; controls() compares them
    // while they are hidden, since geometry, font and palette can be read without showing a
    // widget.
    for (const design::Control &c : design::kControls)
        QTest::newRow(c.name.data())
            << design::qs(c.name) << design::qs(c.caption) << design::pixels(c.place)
            << design::qs(design::faceName(c.font.face)) << design::pixelSize(c.font)
            << (c.font.weight == design::kBold) << c.red;
}

void TestForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, red);

    QWidget *w = control(m_form.get(), name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    // Text boxes match neither branch, so for them only the geometry, font and colour are
    // compared.
    if (auto *l = qobject_cast<QLabel *>(w)) {
        QCOMPARE(l->text(), caption);
        QVERIFY(l->wordWrap());
        QCOMPARE(l->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(l->frameShape(), QFrame::NoFrame);
    } else if (auto *b = qobject_cast<QPushButton *>(w)) {
        QCOMPARE(b->text(), caption);
    }
    // family() gives the family that was asked for, not the face Qt found for it, so this holds
    // even where a substitute is drawn. captionsAlignInTheFacesUsed() looks at the resolved face.
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().weight(), bold ? QFont::Bold : QFont::Normal);
    QVERIFY(!w->font().italic() && !w->font().underline() && !w->font().strikeOut());
    const QColor text = w->palette().color(QPalette::WindowText);
    // A control that is not red must have the colour the application gives to its widget class, so
    // no fixed black is assumed.
    if (red)
        QCOMPARE(text, QColor(design::kRed.red, design::kRed.green, design::kRed.blue));
    else
        QCOMPARE(text, QApplication::palette(w).color(QPalette::WindowText));
}

void TestForm1::startUpState()
{
    for (int i = 0; i < 4; ++i)
        QVERIFY(text1(m_form.get(), i)->text().isEmpty());
    QCOMPARE(shownControls(m_form.get()), entryState());
    // The focus arrives through the event loop, so the comparison is retried until it holds or
    // times out.
    QTRY_COMPARE(QApplication::focusWidget(), text1(m_form.get(), 0));
}

// The lookup's cases are the core's (tests/roster/TestLookup.cpp); the window
// shows a hit, a miss and the absent marker.
void TestForm1::query_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("name"); // empty: not found
    QTest::addColumn<QString>("score");

    QTest::newRow("found") << kId1 << kTicket1 << "张伟"
                           << "85.5";
    // This record is found, but its score is the absent marker, so the score box must show
    // kAbsentShownAs and no message box may open.
    QTest::newRow("absent, shown as 0") << "340881200002290010"
                                        << "24030100104"
                                        << "王芳" << design::qs(design::kAbsentShownAs);
    // kId1 is a hit in the first row, so this miss comes from the ticket alone. The empty name
    // tells query() to expect the box.
    QTest::newRow("not found") << kId1 << "24030100102" << QString() << QString();
}

void TestForm1::query()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);
    QFETCH(QString, name);
    QFETCH(QString, score);

    const bool boxShown = testsupport::query(m_form.get(), id, ticket);
    // The box and a found name exclude each other. The "found" row has the name 张伟, so both sides
    // are false; the "not found" row has none, so both are true.
    QCOMPARE(boxShown, name.isEmpty());
    if (name.isEmpty()) {
        // A miss leaves the window in the entry state with all four boxes empty, the two hidden
        // result boxes included.
        QCOMPARE(shownControls(m_form.get()), entryState());
        QVERIFY(text1(m_form.get(), 0)->text().isEmpty());
        QVERIFY(text1(m_form.get(), 1)->text().isEmpty());
        QVERIFY(text1(m_form.get(), 2)->text().isEmpty());
        QVERIFY(text1(m_form.get(), 3)->text().isEmpty());
    } else {
        QCOMPARE(shownControls(m_form.get()), resultState());
        // After a hit the first two boxes still hold what was typed, and the other two are filled
        // with the name and the score.
        QCOMPARE(text1(m_form.get(), 0)->text(), id);
        QCOMPARE(text1(m_form.get(), 1)->text(), ticket);
        QCOMPARE(text1(m_form.get(), 2)->text(), name);
        QCOMPARE(text1(m_form.get(), 3)->text(), score);
    }
}

void TestForm1::notFoundBox()
{
    QString seenId, seenTicket;
    // Set as the last step of the callback. A failed QCOMPARE in there returns from the lambda
    // only, so this flag shows that every check in it was reached and passed.
    bool checked = false;
    const bool shown =
        testsupport::query(m_form.get(), kId1, QStringLiteral("1"), [&](QMessageBox *b) {
            QCOMPARE(b->windowTitle(), kTitle);
            QCOMPARE(b->text(), design::qs(design::kNotFoundPrompt));
            QCOMPARE(b->icon(), QMessageBox::NoIcon);
            QCOMPARE(b->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(b->buttons().size(), 1);
            QCOMPARE(b->button(QMessageBox::Ok)->text(), design::qs(design::kOk));
            QCOMPARE(b->windowModality(), Qt::ApplicationModal);
            // The entries are emptied only once the box is closed.
            seenId = text1(m_form.get(), 0)->text();
            seenTicket = text1(m_form.get(), 1)->text();
            checked = true;
        });
    QVERIFY(shown);
    QVERIFY(checked);
    QCOMPARE(seenId, kId1);
    QCOMPARE(seenTicket, QStringLiteral("1"));
    QVERIFY(text1(m_form.get(), 0)->text().isEmpty());
    QVERIFY(text1(m_form.get(), 1)->text().isEmpty());
    // The focus is left where the click put it, not moved into the first box.
    QCOMPARE(m_form->focusWidget(), command(m_form.get(), 3));
}

void TestForm1::lookupFailureKeepsEntries()
{
    roster::SealedRoster broken = fixtures::smallRoster();
    // Sets all 64 bits, a memory limit of 18446744073709551615 bytes, so the lookup fails before
    // it can tell a hit from a miss. The pair queried below is a valid one, which rules out an
    // ordinary miss.
    broken.kdf.memlimitBytes = ~quint64(0); // no key derivation can run
    // Replaces the form from init(), which is destroyed once the new one has been built; pointers
    // to its controls must not be kept across this line.
    m_form = makeForm(broken);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QString boxName;
    QVERIFY(testsupport::query(m_form.get(), kId1, kTicket1,
                               [&](QMessageBox *b) { boxName = b->objectName(); }));
    // query() returns true for a box of either kind, so the object name is what tells a failed
    // lookup from a record not found.
    QCOMPARE(boxName, QStringLiteral("LookupFailedBox"));
    // Unlike a miss, a failure says nothing about the entries, so they stay and the same query can
    // be sent again.
    QCOMPARE(text1(m_form.get(), 0)->text(), kId1);
    QCOMPARE(text1(m_form.get(), 1)->text(), kTicket1);
    QCOMPARE(shownControls(m_form.get()), entryState());
}

void TestForm1::queryAgainEmptiesEverything()
{
    showResultState();
    // The result boxes can be edited; nothing reads them.
    type(text1(m_form.get(), 2), QStringLiteral("abc"));
    QCOMPARE(text1(m_form.get(), 2)->text(), QStringLiteral("张伟abc"));
    // The button must clear the edited name box as well, not only the boxes the user filled in for
    // the query.
    QTest::mouseClick(command(m_form.get(), 1), Qt::LeftButton);
    QCOMPARE(shownControls(m_form.get()), entryState());
    for (int i = 0; i < 4; ++i)
        QVERIFY(text1(m_form.get(), i)->text().isEmpty());
    // And the next query works from the fresh entry state.
    showResultState();
}

void TestForm1::tabOrder_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("entry state") << false << design::names(design::kEntryTabOrder);
    QTest::newRow("result state") << true << design::names(design::kResultTabOrder);
}

void TestForm1::tabOrder()
{
    QFETCH(bool, result);
    QFETCH(QStringList, order);
    if (result)
        showResultState();
    // Both rows start from the first box, wherever the query left the focus. The expected list
    // therefore begins with the control that the first Tab reaches.
    text1(m_form.get(), 0)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), text1(m_form.get(), 0));
    for (const QString &next : order) {
        // The key goes to whatever has the focus now, so each step continues from where the last
        // one landed and a wrong stop shows up at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm1::enterAndEscapePressNothing()
{
    QLineEdit *t0 = text1(m_form.get(), 0);
    QLineEdit *t1 = text1(m_form.get(), 1);
    // The entries are a valid pair, so a key that pressed the query button would lead to the
    // result state without any message box. That is why the shown controls are compared below as
    // well as the flag.
    type(t0, kId1);
    type(t1, kTicket1);
    bool opened = false;
    const auto watch = answerNextMessageBox(&opened);
    for (QWidget *w : {static_cast<QWidget *>(t0), static_cast<QWidget *>(t1)}) {
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
        QTest::keyClick(w, Qt::Key_Escape);
    }
    // Lets the event loop run for a moment, so that anything a key press had queued would show
    // before the checks.
    QTest::qWait(50);
    QVERIFY(!opened);
    // Escape would have closed the window if it behaved like a dialog.
    QVERIFY(m_form->isVisible());
    QCOMPARE(shownControls(m_form.get()), entryState());
    QCOMPARE(t0->text(), kId1);
    QCOMPARE(t1->text(), kTicket1);
}

void TestForm1::captionsAlignInTheFacesUsed()
{
    const auto caption = [](int place) {
        return design::qs(design::kControls[std::size_t(place)].caption);
    };
    // The captions line up only if a space is half a Chinese character wide.
    const QFontMetricsF song(control(m_form.get(), QStringLiteral("Label3"))->font());
    // The advances are floating-point numbers, and QCOMPARE allows them only a tiny relative
    // difference, so a caption that is off by one space fails.
    QCOMPARE(song.horizontalAdvance(caption(design::kLabel1 + 2)),
             song.horizontalAdvance(caption(design::kLabel1)));
    QCOMPARE(song.horizontalAdvance(caption(design::kCommand2)),
             song.horizontalAdvance(caption(design::kCommand1)));
    QCOMPARE(song.horizontalAdvance(caption(design::kCommand3)),
             song.horizontalAdvance(caption(design::kCommand1)));
    const QFontMetricsF hei(control(m_form.get(), QStringLiteral("Label5"))->font());
    // The same rule for the heading's face, measured directly: two spaces are as wide as one
    // Chinese character.
    QCOMPARE(hei.horizontalAdvance(QStringLiteral("  ")),
             hei.horizontalAdvance(QStringLiteral("笔")));
    // Not the fontconfig default that breaks the alignment.
    QVERIFY(!QFontInfo(control(m_form.get(), QStringLiteral("Label1"))->font())
                 .family()
                 .contains(QStringLiteral("DejaVu")));
}

void TestForm1::captionsWrap()
{
    // The heading: the text up to "教师" on the first line, "笔试成绩" on a second.
    auto *heading = control<QLabel>(m_form.get(), QStringLiteral("Label5"));
    const QFontMetrics hm(heading->font());
    // Takes the text before the first space, which is where the heading is meant to break.
    const QString first = heading->text().section(u' ', 0, 0);
    QVERIFY(hm.horizontalAdvance(first) <= heading->width());
    // The first part fits the label but the whole text does not, so a wrap is forced and does not
    // depend on the drawing.
    QVERIFY(hm.horizontalAdvance(heading->text()) > heading->width());
    const QRect two = hm.boundingRect(heading->rect(), Qt::TextWordWrap, heading->text());
    // At least two line heights and less than three means exactly two lines.
    QVERIFY(two.height() >= 2 * hm.height() && two.height() < 3 * hm.height());
    // The last line needs its height but no spacing below it, so two lines take one spacing plus
    // one height, and that must fit the label.
    QVERIFY(hm.lineSpacing() + hm.height() <= heading->height());

    // The narrow button: one character per line, six lines, caption intact.
    auto *b = qobject_cast<app::CaptionButton *>(command(m_form.get(), 4));
    // The cast gives null for a plain QPushButton, which has no captionRect() to measure.
    QVERIFY(b);
    QCOMPARE(b->text(), design::qs(design::kControls[design::kCommand4].caption));
    const QFontMetrics bm(b->font());
    // Measures with the button's own rectangle and flags, so the wrap is computed from the same
    // values the class offers and not from a copy kept here.
    const QRect r = bm.boundingRect(b->captionRect(), app::CaptionButton::kCaptionFlags, b->text());
    // Six lines take five spacings and one height. With a spacing of 16 and a height of 14, for
    // example, that is 5 * 16 + 14 = 94 pixels; a caption broken into five or seven lines would
    // miss it.
    QCOMPARE(r.height(), 5 * bm.lineSpacing() + bm.height());
    QVERIFY(r.height() <= b->captionRect().height());
}

void TestForm1::endingHidesEverythingAndStopsTheTimer_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("退    出") << true;
    QTest::newRow("closing the window") << false;
}

void TestForm1::endingHidesEverythingAndStopsTheTimer()
{
    QFETCH(bool, viaButton);
    if (viaButton) {
        // The button route starts from the result state and the other route from the entry state,
        // so ending is tried from both.
        showResultState();
        QTest::mouseClick(command(m_form.get(), 2), Qt::LeftButton);
    } else {
        // close() returns true only if the form accepted the close event, so a form that refused
        // to close fails here.
        QVERIFY(m_form->close());
    }
    QVERIFY(!m_form->isVisible());
    // Ending hides the form but does not destroy it; m_form owns it until cleanup(), so the timer
    // can still be looked up.
    QVERIFY(!m_form->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // The list also holds top-level widgets that are hidden, so each one is asked; a panel or box
    // left open fails the test.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestForm1)
#include "TestForm1.moc"
