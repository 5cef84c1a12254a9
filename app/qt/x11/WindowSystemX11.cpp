// The window-system layer on X11. A build with X11 may still run on another
// Qt platform (offscreen, wayland): then Qt's own view stands, decided at
// run time by the platform's name.
#include "app/qt/WindowSystem.h"
#include "app/qt/WindowSystemQt.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace app::windowsystem {
namespace {

xcb_connection_t *x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct Atoms
{
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
    xcb_atom_t motifWmHints = XCB_ATOM_NONE;
};

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> takeReply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

const Atoms &atoms(xcb_connection_t *c)
{
    static xcb_connection_t *internedFor = nullptr;
    static Atoms cached;
    if (internedFor == c)
        return cached;

    const char *names[] = {"_NET_SUPPORTED",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_REQUEST_FRAME_EXTENTS",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER",
                           "_MOTIF_WM_HINTS"};
    xcb_atom_t *targets[] = {
        &cached.supported,    &cached.supportingWmCheck, &cached.requestFrameExtents,
        &cached.frameExtents, &cached.wmState,           &cached.skipTaskbar,
        &cached.skipPager,    &cached.motifWmHints};
    // All requests first, then all replies: one round trip.
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    for (size_t i = 0; i < std::size(names); ++i) {
        auto reply = takeReply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        *targets[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    internedFor = c;
    return cached;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 32-bit items of a property, empty if it is absent or of another type.
std::vector<uint32_t> readProperty32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, uint32_t maxItems)
{
    // The checked request hands errors (a vanished window) to us, not to Qt.
    auto reply = takeReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, maxItems), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *items = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

void sendToRoot(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    size_t i = 0;
    for (uint32_t item : data)
        event.data.data32[i++] = item;
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

// A window manager is running (its check window confirms itself, so the root
// property is not left over from one that died) and it answers frame requests.
bool wmAnswersFrameRequests(xcb_connection_t *c, const Atoms &a)
{
    const xcb_window_t root = rootWindow(c);
    const auto check = readProperty32(c, root, a.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (check.empty())
        return false;
    const auto self = readProperty32(c, check.front(), a.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (self.empty() || self.front() != check.front())
        return false;
    const auto supported = readProperty32(c, root, a.supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), a.requestFrameExtents) != supported.end();
}

std::optional<QMargins> readFrameExtents(xcb_connection_t *c, const Atoms &a, xcb_window_t window,
                                         qreal dpr)
{
    const auto e = readProperty32(c, window, a.frameExtents, XCB_ATOM_CARDINAL, 4);
    if (e.size() != 4)
        return std::nullopt;
    // _NET_FRAME_EXTENTS is left, right, top, bottom in device pixels.
    const auto dip = [dpr](uint32_t v) {
        return qRound(qreal(v) / dpr);
    };
    return QMargins(dip(e[0]), dip(e[2]), dip(e[1]), dip(e[3]));
}

// Openbox answers a frame request for an unmapped window with a synthetic
// ConfigureNotify that places the would-be frame at 0,0, before it sets
// _NET_FRAME_EXTENTS. Qt would take that as the window's position and lose
// the one we give it, so that one report is kept from Qt. Only synthetic
// reports for windows awaiting an answer are held back, and only until the
// answer itself has been seen, which the window manager sends after them.
class FrameRequestFilter final : public QAbstractNativeEventFilter
{
public:
    static FrameRequestFilter &instance()
    {
        static FrameRequestFilter filter;
        return filter;
    }

    void expect(xcb_window_t window, xcb_atom_t frameExtents)
    {
        m_frameExtents = frameExtents;
        if (!m_pending.contains(window))
            m_pending.append(window);
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher && dispatcher != m_dispatcher) {
            dispatcher->installNativeEventFilter(this);
            m_dispatcher = dispatcher;
        }
    }

    void forget(xcb_window_t window)
    {
        m_pending.removeAll(window);
        // Removing is safe even from within nativeEventFilter().
        if (m_pending.isEmpty() && m_dispatcher) {
            m_dispatcher->removeNativeEventFilter(this);
            m_dispatcher = nullptr;
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_pending.isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            return synthetic && m_pending.contains(configure->window);
        }
        case XCB_DESTROY_NOTIFY:
            forget(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
            return false;
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->atom == m_frameExtents && property->state == XCB_PROPERTY_NEW_VALUE &&
                m_pending.contains(property->window))
                forget(property->window);
            return false;
        }
        default:
            return false;
        }
    }

private:
    QList<xcb_window_t> m_pending;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
};

// Asks the window manager about a window that is not mapped. Polls the
// property with round trips rather than reading events: Qt's reader thread
// takes every event off its connection, and stealing some would break Qt.
std::optional<QMargins> requestFrameExtents(xcb_connection_t *c, const Atoms &a,
                                            xcb_window_t window, qreal dpr)
{
    if (!wmAnswersFrameRequests(c, a))
        return std::nullopt;

    FrameRequestFilter::instance().expect(window, a.frameExtents);
    // A value left from an earlier request or mapping may be out of date.
    xcb_delete_property(c, window, a.frameExtents);
    sendToRoot(c, window, a.requestFrameExtents, {});
    xcb_flush(c);

    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (auto extents = readFrameExtents(c, a, window, dpr))
            return extents;
        if (timer.elapsed() >= frameExtentsTimeoutMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FrameRequestFilter::instance().forget(window);
    return std::nullopt;
}

struct CachedExtents
{
    QPointer<QWidget> widget;
    WId nativeWindow = 0;
    std::optional<QMargins> extents;
};

QHash<const QWidget *, CachedExtents> &extentsCache()
{
    static QHash<const QWidget *, CachedExtents> cache;
    return cache;
}

void forgetExtents(const QWidget *window)
{
    extentsCache().remove(window);
}

std::optional<QMargins> x11FrameExtents(xcb_connection_t *c, QWidget *window)
{
    const Atoms &a = atoms(c);
    const auto native = xcb_window_t(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    // The window manager keeps the property of a mapped window up to date.
    const bool mapped = window->isVisible();
    if (mapped) {
        if (auto extents = readFrameExtents(c, a, native, dpr))
            return extents;
    }

    auto &cache = extentsCache();
    const auto found = cache.constFind(window);
    if (found != cache.constEnd() && found->widget == window &&
        found->nativeWindow == window->internalWinId())
        return found->extents;
    // Just shown and not yet managed: too late to ask.
    if (mapped)
        return std::nullopt;

    // Entries of deleted widgets would otherwise pile up.
    cache.removeIf([](const auto &entry) { return entry.value().widget.isNull(); });
    const auto extents = requestFrameExtents(c, a, native, dpr);
    cache.insert(window, CachedExtents{window, window->internalWinId(), extents});
    return extents;
}

// The frame around the client area: Qt's own figure once it has one,
// otherwise the window manager's answer, otherwise none.
QMargins x11FrameMargins(xcb_connection_t *c, QWidget *window)
{
    // A frameless window is its own outer rectangle: nothing to ask.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    return x11FrameExtents(c, window).value_or(QMargins());
}

} // namespace

QRect outerGeometry(QWidget *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !qtonly::isTopLevel(window))
        return qtonly::outerGeometry(window);
    return window->geometry().marginsAdded(x11FrameMargins(c, window));
}

void moveOuterTo(QWidget *window, QPoint outerTopLeft)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !qtonly::isTopLevel(window)) {
        qtonly::moveOuterTo(window, outerTopLeft);
        return;
    }
    // Qt's move() places the frame before the native window exists (by window
    // gravity) and after Qt learns the frame, but the client in between.
    // Setting the client geometry here, before the native window is created,
    // also makes Qt create it with static gravity, so the window manager keeps
    // the client exactly where it is put below.
    if (!window->internalWinId())
        window->setGeometry(QRect(outerTopLeft, window->size()));
    window->winId();
    const QMargins margins = x11FrameMargins(c, window);
    window->setGeometry(
        QRect(outerTopLeft + QPoint(margins.left(), margins.top()), window->size()));
}

void setFixedWindowHints(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return;
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // Motif WM hints: flags, functions, decorations, input mode, status.
    enum : uint32_t {
        HintsFunctions = 1u << 0,
        HintsDecorations = 1u << 1,
        FuncMove = 1u << 2,
        FuncClose = 1u << 5,
        DecorBorder = 1u << 1,
        DecorTitle = 1u << 3,
        DecorMenu = 1u << 4,
    };
    const uint32_t hints[5] = {HintsFunctions | HintsDecorations, FuncMove | FuncClose,
                               DecorBorder | DecorTitle | DecorMenu, 0, 0};
    const xcb_atom_t motif = atoms(c).motifWmHints;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif, motif, 32,
                        5, hints);
    xcb_flush(c);
    // Other decorations may mean another frame.
    forgetExtents(window);
}

void setSkipTaskbar(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return;
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    const Atoms &a = atoms(c);
    const auto native = xcb_window_t(window->winId());
    if (window->isVisible()) {
        // Once mapped, _NET_WM_STATE belongs to the window manager: ask it.
        enum : uint32_t { StateAdd = 1, SourceApplication = 1 };
        sendToRoot(c, native, a.wmState, {StateAdd, a.skipTaskbar, a.skipPager, SourceApplication});
    } else {
        auto states = readProperty32(c, native, a.wmState, XCB_ATOM_ATOM, 1024);
        for (xcb_atom_t wanted : {a.skipTaskbar, a.skipPager}) {
            if (std::find(states.begin(), states.end(), wanted) == states.end())
                states.push_back(wanted);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, native, a.wmState, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
    }
    xcb_flush(c);
}

std::optional<QMargins> frameExtents(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return std::nullopt;
    if (xcb_connection_t *c = x11Connection())
        return x11FrameExtents(c, window);
    return std::nullopt;
}

void flush()
{
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

} // namespace app::windowsystem
