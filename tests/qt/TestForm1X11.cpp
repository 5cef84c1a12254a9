// The query window on a real X server managed by openbox: where the frame
// lands, what the window manager is told (caption, size, decorations,
// taskbar, icon), and what the screen shows in each state, measured with Qt
// and with the X tools. Run through tests/run-x11.sh, on any screen size.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"
#include "tests/support/X11Tools.h"

#include "app/qt/Fonts.h"

#include <QDir>
#include <QLabel>
#include <QSaveFile>

#include <cmath>

using namespace testsupport;
using namespace x11tools;

namespace {

// Both expected values come from the design helpers and not from the form under test, so a form
// that drifts from the design fails the comparisons.
const QString kCaption = design::qs(design::kForm1Caption);
const QSize kClientSize = design::form1ClientPixels();

// Openbox has taken the window in: framed, extents and actions written.
bool managed(quint64 window)
{
    // The window manager writes these properties in its own time after the window is mapped, so
    // callers poll this until all three are there.
    return frameWindow(window).has_value() && xprop(window, "_NET_FRAME_EXTENTS") &&
           xprop(window, "_NET_WM_ALLOWED_ACTIONS");
}

// Reads one size out of xprop's text for WM_NORMAL_HINTS. With which = "minimum", the text
// "program specified minimum size: 400 by 300" gives QSize(400, 300); a hint that is not set gives
// nullopt.
std::optional<QSize> programSize(const QString &hints, const QString &which)
{
    const QRegularExpression re(
        QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(which));
    const QRegularExpressionMatch m = re.match(hints);
    if (!m.hasMatch())
        return std::nullopt;
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

// The widget's own area in screen coordinates, without any window manager frame, ready to pass to
// grabScreen().
QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

bool uniform(const QImage &image)
{
    // A grab that failed must not pass for an empty area.
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Screens of other sizes get a directory of their own, so that runs of the
// same binary side by side never write one file.
QString screenshotPath(const QString &file)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A 1280x1024 screen writes straight into screenshots; 1920x1080 would write into
    // screenshots/1920x1080.
    QString dir = QStringLiteral(SQ_BINARY_DIR "/screenshots");
    if (screen != QSize(1280, 1024))
        dir += QStringLiteral("/%1x%2").arg(screen.width()).arg(screen.height());
    QDir().mkpath(dir);
    return dir + u'/' + file;
}

bool saveScreen(const QString &file)
{
    const QImage shot = grabScreen();
    QSaveFile out(screenshotPath(file));
    // QSaveFile puts the data in place only at commit(), so a failed grab or a failed encoding
    // leaves an earlier screenshot as it was.
    return !shot.isNull() && out.open(QIODevice::WriteOnly) && shot.save(&out, "PNG") &&
           out.commit();
}

} // namespace

class TestForm1X11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void frameCentredOnScreen();
    void captions_data();
    void captions();
    void fixedSize();
    void noMinimiseMaximiseOrResize();
    void listedInTaskbarAndNotTransient();
    void icon();
    void screenshots_data();
    void screenshots();

private:
    // Needs a live m_form, so it can be called only between init() and cleanup(). On xcb the value
    // is the X window id that the X tools take.
    quint64 wid() const { return quint64(m_form->winId()); }
    std::unique_ptr<app::Form1> m_form;
};

void TestForm1X11::initTestCase()
{
    // When a check here fails, Qt Test runs none of the test functions, so they can rely on xcb,
    // openbox and the tools being there.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(qgetenv("RUN_X11_WM") == "openbox", "run this through tests/run-x11.sh, with openbox");
    QVERIFY2(runTool(QStringLiteral("xprop"), {"-root"}), "xprop is missing");
    const QSize screen = rootSize();
    QVERIFY2(screen.isValid(), "xwininfo is missing");
    // Qt's screen must match the X root window pixel for pixel. The tests compare Qt geometry with
    // X geometry directly, which scaling or a screen offset would upset.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(QPoint(0, 0), screen));
    // The screen the test entry asked run-x11.sh for, so a size never goes untested.
    const QByteArray wanted = qgetenv("SQ_X11_SCREEN");
    if (!wanted.isEmpty())
        QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toLatin1(),
                 wanted);
    app::fonts::installSubstitutes();
}

void TestForm1X11::init()
{
    // Runs before every test function and every data row, so each starts with a newly made form
    // that has not been queried.
    m_form = makeForm();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Exposed only means that the window can be painted. The tests read what openbox writes, so
    // they have to wait for that as well.
    QTRY_VERIFY_WITH_TIMEOUT(managed(wid()), 15000);
}

void TestForm1X11::cleanup()
{
    m_form.reset();
}

void TestForm1X11::frameCentredOnScreen()
{
    const QSize screen = rootSize();
    const auto client = xRect(wid());
    const auto frame = frameRect(wid());
    const auto extents = xpropItems(wid(), "_NET_FRAME_EXTENTS");
    // The optionals are dereferenced below and four extents are indexed, so this check has to come
    // first.
    QVERIFY(client && frame && extents && extents->size() == 4);
    QCOMPARE(client->size(), kClientSize);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const int l = extents->at(0).toInt(), r = extents->at(1).toInt();
    const int t = extents->at(2).toInt(), b = extents->at(3).toInt();
    QVERIFY2(t > 0, "openbox draws a title bar");
    // The frame is the client grown outwards by the extents. With extents 1, 1, 20, 5 a client at
    // (100, 120) of 400x300 has its frame at (99, 100), 402x325.
    QCOMPARE(*frame, client->adjusted(-l, -t, r, b));

    // Kept as a double because the spare space can be odd: 1280 - 403 leaves 438.5 on each side,
    // and the tolerance of one pixel accepts a frame at 438 or 439. A frame wider than the screen
    // gives a negative value.
    const double left = (screen.width() - frame->width()) / 2.0;
    const double top = (screen.height() - frame->height()) / 2.0;
    const QByteArray where = "frame at " + describe(frame) + " on " +
                             QByteArray::number(screen.width()) + "x" +
                             QByteArray::number(screen.height());
    QVERIFY2(std::abs(frame->x() - left) <= 1.0, where);
    QVERIFY2(std::abs(frame->y() - top) <= 1.0, where);
    // On a screen smaller than the window nothing pulls it back on.
    if (screen.width() < frame->width())
        QVERIFY2(frame->x() < 0, where);
    if (screen.height() < frame->height())
        QVERIFY2(frame->y() < 0, where);

    // Qt learns the frame's extents from X events, so its own idea of the frame may lag behind
    // what the tools measured.
    QTRY_COMPARE(m_form->frameGeometry(), *frame);
    QCOMPARE(m_form->geometry(), *client);
}

void TestForm1X11::captions_data()
{
    QTest::addColumn<QString>("name");
    // The property types accepted for the name; the test passes with any one of them.
    QTest::addColumn<QStringList>("types");
    // Qt writes the legacy name in the locale's encoding; xprop decodes it.
    QTest::newRow("WM_NAME") << "WM_NAME" << QStringList{"COMPOUND_TEXT", "UTF8_STRING", "STRING"};
    QTest::newRow("_NET_WM_NAME") << "_NET_WM_NAME" << QStringList{"UTF8_STRING"};
}

void TestForm1X11::captions()
{
    QFETCH(QString, name);
    QFETCH(QStringList, types);
    const auto p = xprop(wid(), name);
    QVERIFY2(p, qPrintable(name + " is not set"));
    QVERIFY2(types.contains(p->type), qPrintable(p->type));
    // Text that cannot be read counts as an empty string, so it shows up as a plain mismatch.
    QCOMPARE(xpropText(wid(), name).value_or(QString()), kCaption);
}

void TestForm1X11::fixedSize()
{
    const auto hints = xprop(wid(), "WM_NORMAL_HINTS");
    QVERIFY(hints);
    const auto min = programSize(hints->value, QStringLiteral("minimum"));
    const auto max = programSize(hints->value, QStringLiteral("maximum"));
    QVERIFY2(min && max, qPrintable(hints->value));
    // Equal minimum and maximum sizes are how an X client tells the window manager that its window
    // cannot be resized.
    QCOMPARE(*min, kClientSize);
    QCOMPARE(*max, kClientSize);
}

void TestForm1X11::noMinimiseMaximiseOrResize()
{
    const auto motif = xpropItems(wid(), "_MOTIF_WM_HINTS");
    // The first three items are the flags, the functions and the decorations; parsing needs all of
    // them.
    QVERIFY(motif && motif->size() >= 3);
    const auto hints = parseMotifHints(*motif);
    QVERIFY2(hints, qPrintable(motif->join(u',')));
    const quint32 flags = hints->flags;
    const quint32 functions = hints->functions;
    const quint32 decorations = hints->decorations;
    // The flags say which of the other fields count. Without both bits a window manager would
    // ignore the functions and decorations checked below.
    QCOMPARE(flags & (HintsFunctions | HintsDecorations),
             quint32(HintsFunctions | HintsDecorations));
    QCOMPARE(functions & (FuncMove | FuncClose), quint32(FuncMove | FuncClose));
    // The "all" bit must be clear too: in Motif hints it turns the meaning round, so that the
    // other bits name what is taken away.
    QCOMPARE(functions & (FuncAll | FuncResize | FuncMinimize | FuncMaximize), 0u);
    QCOMPARE(decorations & (DecorBorder | DecorTitle | DecorMenu),
             quint32(DecorBorder | DecorTitle | DecorMenu));
    QCOMPARE(decorations & (DecorAll | DecorResizeHandle | DecorMinimize | DecorMaximize), 0u);

    // What openbox made of them. It keeps minimising whatever the hints say.
    const QStringList actions =
        xpropItems(wid(), "_NET_WM_ALLOWED_ACTIONS").value_or(QStringList());
    // A missing property was turned into an empty list, which fails here. Otherwise the loop over
    // forbidden actions would pass with nothing to look at.
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(u' ')));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")),
             qPrintable(actions.join(u' ')));
    for (const char *forbidden :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), forbidden);
}

void TestForm1X11::listedInTaskbarAndNotTransient()
{
    // Openbox writes the state of every window it manages, empty or not.
    const auto states = xpropItems(wid(), "_NET_WM_STATE");
    // The property has to exist, or the two missing states below would prove nothing.
    QVERIFY(states);
    QVERIFY2(!states->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
             qPrintable(states->join(u' ')));
    QVERIFY2(!states->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")),
             qPrintable(states->join(u' ')));
    // A window with this property belongs to another one, and the main window has no owner.
    QVERIFY(absent(wid(), "WM_TRANSIENT_FOR"));
}

void TestForm1X11::icon()
{
    const auto p = xprop(wid(), "_NET_WM_ICON");
    QVERIFY2(p, "_NET_WM_ICON is not set");
    QList<QSize> sizes;
    // Matches the header xprop prints above each image, such as "Icon (48 x 48)". Other sizes may
    // be present as long as 48x48 is among them.
    static const QRegularExpression re(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (const QRegularExpressionMatch &m : re.globalMatch(p->value))
        sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    QVERIFY2(sizes.contains(QSize(48, 48)), qPrintable(p->value.left(200)));
}

void TestForm1X11::screenshots_data()
{
    // The file name also selects the branch in screenshots(): whatever is neither entry.png nor
    // result.png takes the message box path.
    QTest::addColumn<QString>("file");
    QTest::newRow("entry") << "entry.png";
    QTest::newRow("result") << "result.png";
    QTest::newRow("message box") << "message-box.png";
}

void TestForm1X11::screenshots()
{
    QFETCH(QString, file);
    const auto frame = frameRect(wid());
    QVERIFY(frame);
    // Pixels outside the screen cannot be grabbed, so the comparisons below need the whole frame
    // on it.
    if (!QGuiApplication::primaryScreen()->geometry().contains(*frame))
        QSKIP("the window does not fit on this screen");

    // Painted: the red heading and asterisks are on the screen.
    QWidget *heading = control(m_form.get(), QStringLiteral("Label5"));
    // An exposed window may not be painted yet, so this polls. Once the heading is there, the
    // asterisks are checked without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(redPixels(grabScreen(globalRect(heading))) >= 200, 10000);
    for (const char *asterisk : {"Label6", "Label7"})
        QVERIFY2(redPixels(grabScreen(globalRect(control(m_form.get(), asterisk)))) >= 10,
                 asterisk);
    // The name row is empty window background while the numbers are typed;
    // only its part above "确    定", which overlaps it.
    QRect row = text1(m_form.get(), 2)->geometry();
    // QRect's bottom is inclusive: a button starting at y = 200 makes the row end at 199.
    row.setBottom(command(m_form.get(), 3)->geometry().top() - 1);
    const QRect nameRow(m_form->mapToGlobal(row.topLeft()), row.size());
    const QImage emptyRow = grabScreen(nameRow);
    // This grab is the baseline for the result. If something were already drawn in the row, the
    // later difference would not show that a name appeared.
    QVERIFY(uniform(emptyRow));

    if (file == QLatin1String("entry.png")) {
        QVERIFY(saveScreen(file));
    } else if (file == QLatin1String("result.png")) {
        // query() tells whether a message box opened; this number pair must be answered in the
        // window itself.
        QVERIFY(!query(m_form.get(), QStringLiteral("340822199001010018"),
                       QStringLiteral("24030100101")));
        // Counts pixels changed since the empty row was grabbed, so it waits until the name has
        // really been painted.
        QTRY_VERIFY_WITH_TIMEOUT(differingPixels(grabScreen(nameRow), emptyRow) >= 200, 10000);
        QVERIFY(saveScreen(file));
    } else {
        const QRect formFrame = *frame;
        // Taken before the box opens, to show later what the box covers.
        const QImage before = grabScreen(formFrame);
        // A failed check inside the lambda returns from the lambda only. The flag is set on its
        // last line, so it stays false unless every step there was passed.
        bool inspected = false;
        const bool opened = query(
            m_form.get(), QStringLiteral("340822199001010018"), QStringLiteral("1"),
            [&](QMessageBox *box) {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                const auto boxId = quint64(box->winId());
                QTRY_VERIFY_WITH_TIMEOUT(managed(boxId), 15000);
                const auto boxFrame = frameRect(boxId);
                QVERIFY(boxFrame);
                QVERIFY2(formFrame.contains(*boxFrame),
                         "box at " + describe(boxFrame) + ", window at " + describe(formFrame));
                QCOMPARE(xpropText(boxId, "WM_NAME").value_or(QString()), kTitle);
                QCOMPARE(xpropText(boxId, "_NET_WM_NAME").value_or(QString()), kTitle);
                // On the screen: the box as it paints itself, over the window.
                const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The box's client area only, to match grab(), which does not include the frame.
                const QRect boxArea = globalRect(box);
                QTRY_VERIFY_WITH_TIMEOUT(differingPixels(grabScreen(boxArea), drawn) == 0, 10000);
                // The earlier grab starts at the frame's corner, so the box is shifted to match: a
                // box at (500, 400) over a frame at (440, 300) is looked up at (60, 100). The
                // difference proves that the match above is not just the old window content.
                QVERIFY(differingPixels(
                            drawn, before.copy(boxArea.translated(-formFrame.topLeft()))) >= 100);
                // Must happen inside the handler, while the box is still open.
                QVERIFY(saveScreen(file));
                inspected = true;
            });
        QVERIFY(opened);
        QVERIFY(inspected);
    }
}

QTEST_MAIN(TestForm1X11)
#include "TestForm1X11.moc"
