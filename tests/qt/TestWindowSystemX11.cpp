// The frame a real window manager (openbox) draws around our windows, known
// before the window is shown, and the hints we give it; measured with Qt and
// with the X server's own tools. Run through tests/run-x11.sh; with --no-wm
// the same binary checks the fallbacks instead, and a window manager that
// never answers or answers late.
#include "app/qt/WindowSystem.h"
#include "tests/support/SilentWindowManager.h"
#include "tests/support/X11Tools.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

using namespace app;
using namespace x11tools;

namespace {

// Form1's flags: title bar with menu and close box, nothing else.
constexpr Qt::WindowFlags kFixedFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::MSWindowsFixedSizeDialogHint;
constexpr QSize kFixedSize(606, 335);

std::unique_ptr<QWidget> fixedWindow()
{
    auto w = std::make_unique<QWidget>(nullptr, kFixedFlags);
    w->setFixedSize(kFixedSize);
    w->setWindowTitle(QStringLiteral("fixed"));
    return w;
}

// Like Form2: borderless, no parent, not a tool window.
std::unique_ptr<QWidget> panelWindow()
{
    auto w = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->setFixedSize(240, 335);
    w->setWindowTitle(QStringLiteral("panel"));
    return w;
}

// The outermost window that holds a client: its frame, or the client itself
// while no window manager has reparented it.
std::optional<QRect> xOuterRect(quint64 client)
{
    const auto top = topLevelWindow(client);
    return top ? xRect(*top) : std::nullopt;
}

bool near(const std::optional<QRect> &actual, const QRect &expected)
{
    if (!actual)
        return false;
    const auto close = [](int a, int b) {
        return std::abs(a - b) <= 1;
    };
    return close(actual->x(), expected.x()) && close(actual->y(), expected.y()) &&
           close(actual->width(), expected.width()) && close(actual->height(), expected.height());
}

bool rootHasProperty(const char *property)
{
    const QString out = runTool(QStringLiteral("xprop"), {"-root", QString::fromLatin1(property)})
                            .value_or(QString());
    return !out.isEmpty() && !out.contains(QStringLiteral("not found"));
}

// Openbox sets the allowed actions when it manages a window.
bool managed(quint64 window)
{
    return xpropItems(window, "_NET_WM_ALLOWED_ACTIONS").has_value();
}

using testsupport::SilentWindowManager;

// Openbox stopped for a while: a window manager that answers late. Resumed
// at the latest when this goes out of scope.
class PausedWindowManager
{
public:
    PausedWindowManager()
        : m_pid(pid_t(qEnvironmentVariableIntValue("RUN_X11_WM_PID")))
    {
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0)
            return;
        m_paused = true;
        // The signal is asynchronous: wait until it has stopped.
        for (int i = 0; i < 500 && state() != 'T'; ++i)
            QTest::qSleep(1);
    }

    ~PausedWindowManager() { resume(); }

    PausedWindowManager(const PausedWindowManager &) = delete;
    PausedWindowManager &operator=(const PausedWindowManager &) = delete;

    bool paused() const { return m_paused && state() == 'T'; }

    void resume()
    {
        if (m_paused)
            ::kill(m_pid, SIGCONT);
        m_paused = false;
    }

private:
    // The state letter of /proc/<pid>/stat, after the parenthesised name.
    char state() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    }

    pid_t m_pid = 0;
    bool m_paused = false;
};

} // namespace

class TestWindowSystemX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void frameKnownBeforeShow();
    void centredBeforeShow_data();
    void centredBeforeShow();
    void mappedWindowMovesByItsFrame();
    void panelDocksAgainstMainFrame();
    void fixedWindowHints();
    void panelSkipsTaskbarBeforeMapping();
    void skipTaskbarOnMappedWindow();
    void lateWindowManagerStillFramesWhereAsked();
    void noWindowManagerFallsBack();
    void silentWindowManagerDoesNotHoldUpShow();
    void lateExtentsBeforeShowPlaceTheWindow();
    void lateExtentsAfterShowMoveTheWindowOnce();
    void windowMovedMeanwhileStaysPut();
    void framelessPanelWaitsForNothing();

private:
    bool m_wm = false;
};

void TestWindowSystemX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QByteArray wm = qgetenv("RUN_X11_WM");
    QVERIFY2(wm == "openbox" || wm == "none", "run this through tests/run-x11.sh");
    m_wm = wm == "openbox";
    QCOMPARE(rootHasProperty("_NET_SUPPORTING_WM_CHECK"), m_wm);
    QVERIFY2(!runTool(QStringLiteral("xwininfo"), {"-root"}).value_or(QString()).isEmpty(),
             "xwininfo is missing");
}

void TestWindowSystemX11::frameKnownBeforeShow()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    auto w = fixedWindow();
    const auto extents = windowsystem::frameExtents(w.get());
    QVERIFY(extents.has_value());
    QVERIFY(!w->isVisible());
    QVERIFY2(extents->top() > 0, "openbox draws a title bar");
    QVERIFY(extents->left() >= 0 && extents->right() >= 0 && extents->bottom() >= 0);
    QCOMPARE(windowsystem::outerGeometry(w.get()), w->geometry().marginsAdded(*extents));

    // The frame openbox then draws is the one it described.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QSize outerSize = kFixedSize.grownBy(*extents);
    QTRY_COMPARE(w->frameGeometry().size(), outerSize);
    QTRY_VERIFY2(frameRect(w->winId()).has_value(), "openbox did not reparent the window");
    QCOMPARE(frameRect(w->winId())->size(), outerSize);
    QVERIFY(windowsystem::frameExtents(w.get()) == extents);
}

void TestWindowSystemX11::centredBeforeShow_data()
{
    QTest::addColumn<int>("before");
    // Whether Qt handles what the window manager sent before the window shows.
    QTest::addColumn<bool>("eventsBeforeShow");
    QTest::newRow("nothing done yet") << 0 << false;
    QTest::newRow("native window created") << 1 << false;
    QTest::newRow("moved by Qt") << 2 << false;
    QTest::newRow("moved by Qt, native window created") << 3 << false;
    QTest::newRow("nothing done yet, events before show") << 0 << true;
    QTest::newRow("native window created, events before show") << 1 << true;
}

void TestWindowSystemX11::centredBeforeShow()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    QFETCH(int, before);
    QFETCH(bool, eventsBeforeShow);
    auto w = fixedWindow();
    if (before >= 2)
        w->move(3, 7);
    if (before % 2 == 1)
        w->winId();

    const QRect outer = windowsystem::outerGeometry(w.get());
    QVERIFY(outer.width() > kFixedSize.width() || outer.height() > kFixedSize.height());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint target(screen.x() + (screen.width() - outer.width()) / 2,
                        screen.y() + (screen.height() - outer.height()) / 2);
    const QRect expected(target, outer.size());
    windowsystem::moveOuterTo(w.get(), target);
    QCOMPARE(windowsystem::outerGeometry(w.get()), expected);
    QVERIFY(!w->isVisible());
    if (eventsBeforeShow) {
        QTest::qWait(200);
        QCOMPARE(windowsystem::outerGeometry(w.get()), expected);
    }

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(near(w->frameGeometry(), expected), "Qt reports the frame at " +
                                                         describe(w->frameGeometry()) +
                                                         ", expected " + describe(expected));
    QTRY_VERIFY2(near(frameRect(w->winId()), expected), "the X server has the frame at " +
                                                            describe(frameRect(w->winId())) +
                                                            ", expected " + describe(expected));
    QVERIFY(near(windowsystem::outerGeometry(w.get()), expected));

    // Once mapped, the window manager's reports reach Qt again.
    const QRect moved(QPoint(10, 20), outer.size());
    windowsystem::moveOuterTo(w.get(), moved.topLeft());
    QTRY_VERIFY2(w->frameGeometry() == moved,
                 "Qt reports the frame at " + describe(w->frameGeometry()));
    QTRY_VERIFY2(frameRect(w->winId()) == moved,
                 "the X server has the frame at " + describe(frameRect(w->winId())));
}

void TestWindowSystemX11::mappedWindowMovesByItsFrame()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    auto w = fixedWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(w->frameGeometry() != w->geometry());
    const QSize outerSize = w->frameGeometry().size();
    QCOMPARE(windowsystem::outerGeometry(w.get()), w->frameGeometry());

    for (const QPoint target : {QPoint(40, 60), QPoint(333, 222), QPoint(0, 0)}) {
        windowsystem::moveOuterTo(w.get(), target);
        QTRY_COMPARE(w->frameGeometry().topLeft(), target);
        QTRY_VERIFY2(frameRect(w->winId()) == QRect(target, outerSize),
                     "the X server has the frame at " + describe(frameRect(w->winId())));
        // A late report of the previous move may still be on its way.
        QTRY_COMPARE(windowsystem::outerGeometry(w.get()), QRect(target, outerSize));
    }
}

void TestWindowSystemX11::panelDocksAgainstMainFrame()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    // As the program does it: the main window centred and shown, then the
    // borderless panel placed against its right edge before the panel shows.
    auto main = fixedWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize mainOuter = windowsystem::outerGeometry(main.get()).size();
    windowsystem::moveOuterTo(main.get(), QPoint((screen.width() - mainOuter.width()) / 2,
                                                 (screen.height() - mainOuter.height()) / 2));
    main->show();
    const QRect mainRect = windowsystem::outerGeometry(main.get());
    QCOMPARE(mainRect.size(), mainOuter);

    auto panel = panelWindow();
    windowsystem::setSkipTaskbar(panel.get());
    const auto panelExtents = windowsystem::frameExtents(panel.get());
    QVERIFY(panelExtents.has_value());
    QCOMPARE(*panelExtents, QMargins());
    const QRect docked(mainRect.topRight() + QPoint(1, 0), panel->size());
    windowsystem::moveOuterTo(panel.get(), docked.topLeft());
    QCOMPARE(windowsystem::outerGeometry(panel.get()), docked);
    panel->show();

    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QTRY_VERIFY2(frameRect(main->winId()) == mainRect, "the X server has the main frame at " +
                                                           describe(frameRect(main->winId())) +
                                                           ", expected " + describe(mainRect));
    QTRY_VERIFY2(xOuterRect(panel->winId()) == docked, "the X server has the panel at " +
                                                           describe(xOuterRect(panel->winId())) +
                                                           ", expected " + describe(docked));
    QTRY_COMPARE(panel->frameGeometry(), docked);
}

void TestWindowSystemX11::fixedWindowHints()
{
    auto w = fixedWindow();
    windowsystem::setFixedWindowHints(w.get());
    QVERIFY(w->internalWinId());
    const auto check = [&w]() -> bool {
        const auto hints = motifHints(w->winId());
        if (!hints)
            return false;
        const bool flags = (hints->flags & (HintsFunctions | HintsDecorations)) ==
                           (HintsFunctions | HintsDecorations);
        const bool functions =
            (hints->functions & (FuncMove | FuncClose)) == (FuncMove | FuncClose) &&
            !(hints->functions & (FuncAll | FuncResize | FuncMinimize | FuncMaximize));
        const bool decorations =
            (hints->decorations & (DecorBorder | DecorTitle | DecorMenu)) ==
                (DecorBorder | DecorTitle | DecorMenu) &&
            !(hints->decorations & (DecorAll | DecorResizeHandle | DecorMinimize | DecorMaximize));
        return flags && functions && decorations;
    };
    QVERIFY2(check(), "before show");

    // Qt sets its own Motif hints; showing must not bring them back.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY2(check(), "after show");
    if (!m_wm)
        return;

    QTRY_VERIFY(managed(w->winId()));
    const QStringList actions = *xpropItems(w->winId(), "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(' ')));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")),
             qPrintable(actions.join(' ')));
    for (const char *forbidden :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), forbidden);
}

void TestWindowSystemX11::panelSkipsTaskbarBeforeMapping()
{
    // The main window beside it, as in the program: it stays in the taskbar.
    auto main = fixedWindow();
    auto panel = panelWindow();
    windowsystem::setSkipTaskbar(panel.get());
    QVERIFY(panel->internalWinId());
    QVERIFY(!panel->isVisible());
    const auto before = xpropItems(panel->winId(), "_NET_WM_STATE");
    QVERIFY(before.has_value());
    QVERIFY(before->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    QVERIFY(before->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));

    main->show();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    if (m_wm) {
        // By now the window manager has written the state it keeps.
        QTRY_VERIFY(managed(panel->winId()));
        QTRY_VERIFY(managed(main->winId()));
    }
    const auto states = xpropItems(panel->winId(), "_NET_WM_STATE");
    QVERIFY(states.has_value());
    QVERIFY2(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
             qPrintable(states->join(' ')));
    QVERIFY2(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")),
             qPrintable(states->join(' ')));
    QVERIFY2(!states->contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
             qPrintable(states->join(' ')));
    // xprop prints a set WM_TRANSIENT_FOR without '=', so ask for its absence.
    const QString transient =
        runTool(QStringLiteral("xprop"), {"-id", hexId(panel->winId()), "WM_TRANSIENT_FOR"})
            .value_or(QString());
    QVERIFY2(transient.contains(QStringLiteral("not found")), qPrintable(transient));

    const auto mainStates = xpropItems(main->winId(), "_NET_WM_STATE").value_or(QStringList());
    QVERIFY(!mainStates.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
}

void TestWindowSystemX11::skipTaskbarOnMappedWindow()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    auto panel = panelWindow();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QTRY_VERIFY(managed(panel->winId()));
    QVERIFY(!xpropItems(panel->winId(), "_NET_WM_STATE")
                 .value_or(QStringList())
                 .contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));

    windowsystem::setSkipTaskbar(panel.get());
    const auto states = [&panel] {
        return xpropItems(panel->winId(), "_NET_WM_STATE").value_or(QStringList());
    };
    QTRY_VERIFY(states().contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    QTRY_VERIFY(states().contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));
}

void TestWindowSystemX11::lateWindowManagerStillFramesWhereAsked()
{
    if (!m_wm)
        QSKIP("needs the window manager");
    // Openbox's frame for such a window, asked while it still answers.
    auto probe = fixedWindow();
    const auto extents = windowsystem::frameExtents(probe.get());
    QVERIFY(extents.has_value());

    auto w = fixedWindow();
    QElapsedTimer timer;
    timer.start();
    {
        PausedWindowManager paused;
        QVERIFY2(paused.paused(), "RUN_X11_WM_PID names no window manager to pause");
        QCOMPARE(windowsystem::outerGeometry(w.get()).size(), kFixedSize);
        const QPoint target(150, 120);
        windowsystem::moveOuterTo(w.get(), target);
        w->show();
        QVERIFY2(timer.elapsed() < 250, QByteArray::number(timer.elapsed()));
    }

    // Openbox now answers the request, then frames the mapped window.
    const QRect expected(QPoint(150, 120), kFixedSize.grownBy(*extents));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(frameRect(w->winId()) == expected, "the X server has the frame at " +
                                                        describe(frameRect(w->winId())) +
                                                        ", expected " + describe(expected));
    QTRY_COMPARE(w->frameGeometry(), expected);
    QCOMPARE(windowsystem::outerGeometry(w.get()), expected);

    // Afterwards the window goes where it is moved, frame first, as always.
    const QRect moved(QPoint(30, 40), expected.size());
    windowsystem::moveOuterTo(w.get(), moved.topLeft());
    QTRY_VERIFY2(frameRect(w->winId()) == moved,
                 "the X server has the frame at " + describe(frameRect(w->winId())));
}

void TestWindowSystemX11::noWindowManagerFallsBack()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    auto w = fixedWindow();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!windowsystem::frameExtents(w.get()).has_value());
    QCOMPARE(windowsystem::outerGeometry(w.get()), w->frameGeometry());
    QVERIFY2(timer.elapsed() < windowsystem::frameExtentsTimeoutMs + 1000,
             QByteArray::number(timer.elapsed()));

    // Nothing is drawn around the window: the client goes where the frame would.
    const QPoint target(100, 80);
    windowsystem::moveOuterTo(w.get(), target);
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(xRect(w->winId()) == QRect(target, kFixedSize),
                 "the X server has the window at " + describe(xRect(w->winId())));
    QTRY_COMPARE(w->frameGeometry(), QRect(target, kFixedSize));
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize));
}

void TestWindowSystemX11::silentWindowManagerDoesNotHoldUpShow()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    SilentWindowManager silent;
    QVERIFY(silent.ready());

    // As the program starts: hints, the outer size, centred, shown.
    auto w = fixedWindow();
    QElapsedTimer timer;
    timer.start();
    windowsystem::setFixedWindowHints(w.get());
    const QRect outer = windowsystem::outerGeometry(w.get());
    const qint64 firstWait = timer.elapsed();
    QCOMPARE(outer, QRect(w->pos(), kFixedSize));
    const QPoint target(120, 90);
    windowsystem::moveOuterTo(w.get(), target);
    w->show();
    const qint64 shown = timer.elapsed();
    // It gave the announced window manager its short while, and no more; it
    // used to wait half a second here. A bound on blocking, not on speed.
    QVERIFY2(firstWait >= windowsystem::frameExtentsTimeoutMs, QByteArray::number(firstWait));
    QVERIFY2(shown < 250, QByteArray::number(shown));

    // The silence is remembered for this window rather than waited out again.
    timer.restart();
    QVERIFY(!windowsystem::frameExtents(w.get()).has_value());
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize));
    QVERIFY2(timer.elapsed() < windowsystem::frameExtentsTimeoutMs,
             QByteArray::number(timer.elapsed()));

    // No frame known: the client goes where the frame would.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(xRect(w->winId()) == QRect(target, kFixedSize),
                 "the X server has the window at " + describe(xRect(w->winId())));
}

void TestWindowSystemX11::lateExtentsBeforeShowPlaceTheWindow()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    SilentWindowManager silent;
    QVERIFY(silent.ready());
    auto w = fixedWindow();
    const QPoint target(60, 40);
    windowsystem::moveOuterTo(w.get(), target);
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize));

    // The answer comes after the wait, the window still hidden.
    const QMargins extents(2, 20, 3, 4);
    QVERIFY(silent.publishFrameExtents(w->winId(), extents));
    const QRect client(target + QPoint(extents.left(), extents.top()), kFixedSize);
    QTRY_COMPARE(w->geometry(), client);
    QVERIFY(!w->isVisible());
    QVERIFY(windowsystem::frameExtents(w.get()) == extents);
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize.grownBy(extents)));

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(xRect(w->winId()) == client,
                 "the X server has the window at " + describe(xRect(w->winId())));
}

void TestWindowSystemX11::lateExtentsAfterShowMoveTheWindowOnce()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    SilentWindowManager silent;
    QVERIFY(silent.ready());
    auto w = fixedWindow();
    const QPoint target(200, 150);
    windowsystem::moveOuterTo(w.get(), target);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY2(xRect(w->winId()) == QRect(target, kFixedSize),
                 "the X server has the window at " + describe(xRect(w->winId())));

    // As a window manager that frames the window only once it is mapped.
    const QMargins extents(4, 23, 4, 4);
    QVERIFY(silent.publishFrameExtents(w->winId(), extents));
    const QRect client(target + QPoint(extents.left(), extents.top()), kFixedSize);
    QTRY_VERIFY2(xRect(w->winId()) == client,
                 "the X server has the window at " + describe(xRect(w->winId())));
    QTRY_COMPARE(w->geometry(), client);
    QCOMPARE(windowsystem::outerGeometry(w.get()), QRect(target, kFixedSize.grownBy(extents)));
    QVERIFY(windowsystem::frameExtents(w.get()) == extents);

    // Once only: a later change of frame moves nothing.
    QVERIFY(silent.publishFrameExtents(w->winId(), QMargins(8, 30, 8, 8)));
    QTRY_VERIFY(windowsystem::frameExtents(w.get()) == QMargins(8, 30, 8, 8));
    QTest::qWait(300);
    QCOMPARE(xRect(w->winId()), client);
    QCOMPARE(w->geometry(), client);
}

void TestWindowSystemX11::windowMovedMeanwhileStaysPut()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    SilentWindowManager silent;
    QVERIFY(silent.ready());
    auto w = fixedWindow();
    windowsystem::moveOuterTo(w.get(), QPoint(200, 150));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // Moved by someone else before the frame is known: that is where it stays.
    const QPoint dragged(420, 310);
    QVERIFY(silent.moveWindow(w->winId(), dragged));
    QTRY_COMPARE(w->geometry().topLeft(), dragged);
    const QMargins extents(4, 23, 4, 4);
    QVERIFY(silent.publishFrameExtents(w->winId(), extents));
    QTRY_VERIFY(windowsystem::frameExtents(w.get()) == extents);
    QTest::qWait(300);
    QCOMPARE(xRect(w->winId()), QRect(dragged, kFixedSize));
    QCOMPARE(w->geometry().topLeft(), dragged);
}

void TestWindowSystemX11::framelessPanelWaitsForNothing()
{
    if (m_wm)
        QSKIP("needs a display without a window manager (run-x11.sh --no-wm)");
    SilentWindowManager silent;
    QVERIFY(silent.ready());
    auto panel = panelWindow();
    windowsystem::setSkipTaskbar(panel.get());

    // As Form2 is docked: its outer rectangle is its client area, at once.
    QElapsedTimer timer;
    timer.start();
    const QPoint docked(700, 100);
    windowsystem::moveOuterTo(panel.get(), docked);
    QCOMPARE(windowsystem::outerGeometry(panel.get()), QRect(docked, panel->size()));
    QVERIFY2(timer.elapsed() < windowsystem::frameExtentsTimeoutMs,
             QByteArray::number(timer.elapsed()));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QTRY_VERIFY2(xRect(panel->winId()) == QRect(docked, panel->size()),
                 "the X server has the panel at " + describe(xRect(panel->winId())));

    // Extents turning up later are no reason to move it.
    QVERIFY(silent.publishFrameExtents(panel->winId(), QMargins(4, 23, 4, 4)));
    QTest::qWait(300);
    QCOMPARE(xRect(panel->winId()), QRect(docked, panel->size()));

    // Each move of the docking timer lands where asked.
    for (const QPoint to : {QPoint(710, 100), QPoint(720, 130)}) {
        windowsystem::moveOuterTo(panel.get(), to);
        QCOMPARE(windowsystem::outerGeometry(panel.get()), QRect(to, panel->size()));
        QTRY_VERIFY2(xRect(panel->winId()) == QRect(to, panel->size()),
                     "the X server has the panel at " + describe(xRect(panel->winId())));
    }
}

QTEST_MAIN(TestWindowSystemX11)
#include "TestWindowSystemX11.moc"
