// The instructions panel on a real X server with openbox: hidden after the
// first tick, then mapped by "软件使用说明" beside the main window's frame, out
// of the taskbar, unowned, frameless, taking no input and not kept on top;
// kept docked as the window manager moves the main window, left alone while
// nothing moves, and taken down when the window manager closes the main
// window. Measured with
// the X server's own tools and a second X connection. Run through
// tests/run-x11.sh.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"
#include "tests/support/X11Tools.h"

#include "app/qt/Fonts.h"
#include "app/qt/Form2.h"

#include <QDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace testsupport;
using namespace x11tools;

namespace {

// At most one 50 ms tick plus the window manager's two hops; seen within
// 60 ms with four of these tests at once on a fully loaded machine.
constexpr int kFollowMs = 100;

// The word xwininfo prints after "label".
QString wordAfter(const QString &text, const QString &label)
{
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return {};
    return text.mid(at + label.size())
        .trimmed()
        .section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
}

struct WindowState
{
    QString mapState;
    QString overrideRedirect;
};

std::optional<WindowState> windowState(quint64 window)
{
    const auto info = runTool(QStringLiteral("xwininfo"), {"-id", hexId(window)});
    if (!info)
        return std::nullopt;
    return WindowState{wordAfter(*info, QStringLiteral("Map State:")),
                       wordAfter(*info, QStringLiteral("Override Redirect State:"))};
}

QString mapState(quint64 window)
{
    const auto state = windowState(window);
    return state ? state->mapState : QString();
}

bool isUnmapped(const QString &state)
{
    return state == QLatin1String("IsUnMapped") || state == QLatin1String("IsUnviewable");
}

// Openbox writes the allowed actions when it manages a window.
bool managed(quint64 window)
{
    return xprop(window, "_NET_WM_ALLOWED_ACTIONS").has_value();
}

// xdotool asks for the move as any client would; openbox decides.
bool moveByWindowManager(quint64 window, QPoint to)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), hexId(window),
                                               QString::number(to.x()), QString::number(to.y())})
        .has_value();
}

// A connection of our own, as another client would see our windows: quick
// geometry for timing, events Qt never hears of, and messages to the window
// manager.
class XConnection
{
public:
    XConnection()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_ok = true;
    }
    ~XConnection() { xcb_disconnect(m_c); }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool ok() const { return m_ok; }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // As xwininfo measures it, without starting a process.
    std::optional<QRect> rect(quint64 window)
    {
        const auto w = xcb_window_t(window);
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        auto *at = xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
        std::optional<QRect> r;
        if (geometry && at) {
            const int b = geometry->border_width;
            r = QRect(at->dst_x - b, at->dst_y - b, geometry->width + 2 * b,
                      geometry->height + 2 * b);
        }
        std::free(geometry);
        std::free(at);
        return r;
    }

    bool exists(quint64 window)
    {
        auto *reply = xcb_get_window_attributes_reply(
            m_c, xcb_get_window_attributes(m_c, xcb_window_t(window)), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    void watch(quint64 window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
        sync();
    }

    // The types of the events that reached us since the last call: only
    // watched windows send us any.
    QList<int> takeEvents()
    {
        sync();
        QList<int> types;
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            if (e->response_type != 0) // errors about windows gone since
                types << (e->response_type & 0x7f);
            std::free(e);
        }
        return types;
    }

    // As a pager or taskbar asks the window manager to close a window; the
    // window manager then sends the client WM_DELETE_WINDOW.
    void closeThroughWindowManager(quint64 window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2; // from a pager: the user's own request
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_ok = false;
};

app::Form2 *panel()
{
    const QList<app::Form2 *> p = livePanels();
    return p.size() == 1 ? p.first() : nullptr;
}

// Where the panel belongs beside a main frame, all in pixels.
QRect dockedBeside(const QRect &frame)
{
    return design::dockedPanelPixels(frame);
}

} // namespace

class TestForm2X11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstTickLeavesItHiddenAndDocked();
    void shownUnlistedUnownedAndFrameless();
    void followsWindowManagerMoves_data();
    void followsWindowManagerMoves();
    void idleTicksLeaveItAlone();
    void windowRaisedOverItStaysAbove();
    void screenshotBesideTheWindow();
    void closingMainWindowThroughWindowManager();

private:
    void showPanel();
    std::optional<QRect> mainFrame();
    bool dockedNow();
    bool movedAndDocked(const std::optional<QRect> &frameBefore);
    QByteArray dockingReport();

    std::unique_ptr<XConnection> m_x;
    std::unique_ptr<app::Form1> m_form;
    quint64 m_frame = 0;
};

void TestForm2X11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (qgetenv("RUN_X11_WM") != "openbox")
        QSKIP("needs tests/run-x11.sh with its window manager");
    QVERIFY2(runTool(QStringLiteral("xwininfo"), {"-root"}), "xwininfo is missing");
    QVERIFY2(runTool(QStringLiteral("xdotool"), {"version"}), "xdotool is missing");
    m_x = std::make_unique<XConnection>();
    QVERIFY(m_x->ok());
    app::fonts::installSubstitutes();
}

void TestForm2X11::init()
{
    QVERIFY(livePanels().isEmpty());
    m_form = makeForm();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const quint64 client = m_form->winId();
    QTRY_VERIFY(managed(client));
    QTRY_VERIFY(frameWindow(client).has_value());
    m_frame = *frameWindow(client);
    QTRY_VERIFY(panel());
}

void TestForm2X11::cleanup()
{
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_frame = 0;
}

std::optional<QRect> TestForm2X11::mainFrame()
{
    return xRect(m_frame);
}

// Cheap enough to poll every few milliseconds.
bool TestForm2X11::dockedNow()
{
    const auto frame = m_x->rect(m_frame);
    const auto placed = m_x->rect(panel()->winId());
    return frame && placed && placed->topLeft() == dockedBeside(*frame).topLeft();
}

bool TestForm2X11::movedAndDocked(const std::optional<QRect> &frameBefore)
{
    return m_x->rect(m_frame) != frameBefore && dockedNow();
}

QByteArray TestForm2X11::dockingReport()
{
    return "main frame at " + describe(m_x->rect(m_frame)) +
           " (Qt: " + describe(m_form->frameGeometry()) + "), panel at " +
           describe(m_x->rect(panel()->winId())) + " (Qt: " + describe(panel()->frameGeometry()) +
           ")";
}

void TestForm2X11::showPanel()
{
    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    QVERIFY(panel()->isVisible());
    const quint64 id = panel()->winId();
    QTRY_COMPARE(mapState(id), QStringLiteral("IsViewable"));
    QTRY_VERIFY(managed(id));
    QVERIFY(QTest::qWaitForWindowExposed(panel()));
}

void TestForm2X11::firstTickLeavesItHiddenAndDocked()
{
    app::Form2 *p = panel();
    QVERIFY(!p->isVisible());
    QVERIFY(p->internalWinId());
    const QString state = mapState(p->winId());
    QVERIFY2(isUnmapped(state), qPrintable(state));
    QVERIFY(!managed(p->winId()));
    // Qt hands an unmapped window's geometry to the X server only as it maps
    // it, so until then the place is Qt's.
    const auto frame = mainFrame();
    QVERIFY(frame.has_value());
    QVERIFY2(p->frameGeometry() == dockedBeside(*frame),
             "the panel is at " + describe(p->frameGeometry()) + ", the main frame at " +
                 describe(frame));
}

void TestForm2X11::shownUnlistedUnownedAndFrameless()
{
    showPanel();
    const quint64 id = panel()->winId();
    const auto states = xpropItems(id, "_NET_WM_STATE");
    QVERIFY(states.has_value());
    QVERIFY2(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
             qPrintable(states->join(' ')));
    QVERIFY2(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")),
             qPrintable(states->join(' ')));
    QVERIFY2(!states->contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
             qPrintable(states->join(' ')));
    QVERIFY(absent(id, "WM_TRANSIENT_FOR"));
    // It tells the window manager it takes no input.
    const auto hints = xprop(id, "WM_HINTS");
    QVERIFY(hints.has_value());
    QVERIFY2(hints->value.contains(QStringLiteral("accepts input or input focus: False")),
             qPrintable(hints->value));

    const auto state = windowState(id);
    QVERIFY(state.has_value());
    QCOMPARE(state->overrideRedirect, QStringLiteral("no"));
    // Openbox reparents even a borderless window; its frame adds nothing.
    const auto frame = frameWindow(id);
    QVERIFY(frame.has_value());
    const auto placed = xRect(id);
    QCOMPARE(describe(xRect(*frame)), describe(placed));
    QCOMPARE(describe(placed), describe(dockedBeside(*mainFrame())));
}

void TestForm2X11::followsWindowManagerMoves_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("frame, down and right") << true << QPoint(310, 240);
    QTest::newRow("frame, top left corner") << true << QPoint(0, 0);
    QTest::newRow("frame, partly off the left and top") << true << QPoint(-180, -60);
    // Openbox keeps a window from being moved wholly off the screen: the
    // panel keeps some of itself on it.
    QTest::newRow("frame, partly off the right and bottom") << true << QPoint(500, 800);
    QTest::newRow("client, up and left") << false << QPoint(90, 30);
    QTest::newRow("client, partly off the left") << false << QPoint(-250, 400);
}

void TestForm2X11::followsWindowManagerMoves()
{
    QFETCH(bool, byFrame);
    QFETCH(QPoint, to);
    showPanel();
    const quint64 id = panel()->winId();
    QTRY_VERIFY2(dockedNow(), dockingReport());
    const QRect before = *xRect(id);
    const auto frameBefore = m_x->rect(m_frame);

    QVERIFY(moveByWindowManager(byFrame ? m_frame : m_form->winId(), to));
    // The frame moves first, then the panel at the next tick.
    QTRY_VERIFY2_WITH_TIMEOUT(movedAndDocked(frameBefore), dockingReport(), kFollowMs);

    const auto frame = mainFrame();
    QVERIFY(frame.has_value());
    // Either way openbox takes it as a request for the client, and the
    // client's gravity (static) puts the client itself there.
    QCOMPARE(xRect(m_form->winId())->topLeft(), to);
    const auto placed = xRect(id);
    QVERIFY(placed.has_value());
    QCOMPARE(placed->left(), frame->x() + frame->width());
    QCOMPARE(placed->top(), frame->top());
    QCOMPARE(placed->size(), before.size());
    QCOMPARE(panel()->size(), before.size());
    QCOMPARE(mapState(id), QStringLiteral("IsViewable"));
}

void TestForm2X11::idleTicksLeaveItAlone()
{
    showPanel();
    const quint64 id = panel()->winId();
    QTRY_VERIFY2(dockedNow(), dockingReport());
    m_x->watch(id);
    QTest::qWait(300);
    m_x->takeEvents();

    // Twenty ticks find it in place.
    QTest::qWait(1000);
    const QList<int> idle = m_x->takeEvents();
    QStringList types;
    for (int t : idle)
        types << QString::number(t);
    QVERIFY2(idle.isEmpty(), qPrintable(QStringLiteral("event types ") + types.join(' ')));

    // The same watch does see the panel being moved.
    const auto frameBefore = m_x->rect(m_frame);
    QVERIFY(moveByWindowManager(m_frame, frameBefore->topLeft() + QPoint(25, 15)));
    QTRY_VERIFY2(movedAndDocked(frameBefore), dockingReport());
    QVERIFY(m_x->takeEvents().contains(XCB_CONFIGURE_NOTIFY));
}

void TestForm2X11::windowRaisedOverItStaysAbove()
{
    showPanel();
    const quint64 id = panel()->winId();
    QWidget other(nullptr, Qt::Window);
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(panel()->geometry().adjusted(40, 40, 40, -40));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY(managed(other.winId()));
    other.raise();
    const auto otherAbove = [&] {
        const QList<quint64> order = windowList(0, "_NET_CLIENT_LIST_STACKING");
        const qsizetype p = order.indexOf(id);
        return p >= 0 && order.indexOf(other.winId()) > p;
    };
    QTRY_VERIFY(otherAbove());

    QTest::qWait(500);
    QVERIFY(otherAbove());
    // Nor when ticks do move it.
    const auto frameBefore = m_x->rect(m_frame);
    QVERIFY(moveByWindowManager(m_frame, frameBefore->topLeft() + QPoint(-30, 20)));
    QTRY_VERIFY2(movedAndDocked(frameBefore), dockingReport());
    QTest::qWait(300);
    QVERIFY(otherAbove());
}

void TestForm2X11::screenshotBesideTheWindow()
{
    showPanel();
    QTRY_VERIFY2(dockedNow(), dockingReport());
    QTest::qWait(300); // both painted
    const QImage shot = grabScreen();
    QVERIFY(!shot.isNull());
    const QDir dir(QStringLiteral(SQ_BINARY_DIR "/screenshots"));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    QVERIFY(shot.save(dir.filePath(QStringLiteral("panel.png"))));

    // The panel's own background shows where the X server has it.
    const QRect placed = *xRect(panel()->winId());
    const QColor window = panel()->palette().color(QPalette::Window);
    QCOMPARE(shot.pixelColor(placed.topLeft() + QPoint(4, 4)), window);
    QCOMPARE(shot.pixelColor(placed.bottomRight() - QPoint(4, 4)), window);
}

void TestForm2X11::closingMainWindowThroughWindowManager()
{
    showPanel();
    const quint64 id = panel()->winId();
    const quint64 client = m_form->winId();
    m_x->closeThroughWindowManager(client);
    QTRY_VERIFY(!m_form->isVisible());
    // Qt lets go of a window the window manager closed.
    QTRY_VERIFY(!m_x->exists(client) || isUnmapped(mapState(client)));
    QTRY_VERIFY(isUnmapped(mapState(id)));
    // No tick brings it, or a new one, back.
    QTest::qWait(300);
    QVERIFY(isUnmapped(mapState(id)));
    for (app::Form2 *p : livePanels()) {
        QVERIFY(!p->isVisible());
        QVERIFY(!p->internalWinId() || isUnmapped(mapState(p->winId())));
    }
}

QTEST_MAIN(TestForm2X11)
#include "TestForm2X11.moc"
