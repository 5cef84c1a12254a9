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
#include <QPointer>
#include <QTimer>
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

// How long after mapping a move made before the frame was known may still be
// corrected: window managers frame a window as they map it, so anything
// later is no answer to that move.
constexpr int lateFrameGraceMs = 5000;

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

enum class WindowManager { None, Running, AnswersFrameRequests };

// Whether a window manager runs (its check window confirms itself, so the
// root property is not left over from one that died) and takes frame requests.
WindowManager windowManager(xcb_connection_t *c, const Atoms &a)
{
    const xcb_window_t root = rootWindow(c);
    const auto check = readProperty32(c, root, a.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (check.empty())
        return WindowManager::None;
    const auto self = readProperty32(c, check.front(), a.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (self.empty() || self.front() != check.front())
        return WindowManager::None;
    const auto supported = readProperty32(c, root, a.supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), a.requestFrameExtents) != supported.end()
               ? WindowManager::AnswersFrameRequests
               : WindowManager::Running;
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

// What we know of one native window's frame before Qt does, and where the
// window was asked to go while nobody knew it.
struct Record
{
    enum class Request { NotSent, Sent, Answered, NoWindowManager, NotTaken };

    QPointer<QWidget> widget;
    Request request = Request::NotSent;
    QElapsedTimer sentAt;
    std::optional<QMargins> extents;
    // Openbox answers a request for an unmapped window with a synthetic
    // ConfigureNotify that places the would-be frame at 0,0, before it sets
    // _NET_FRAME_EXTENTS. Qt would take that as the window's position and lose
    // the one we gave it, so such reports are kept from Qt until the answer
    // itself has been seen or the window is mapped, when reports are real.
    bool holdSyntheticConfigure = false;

    // A move made while the frame was unknown: the outer corner asked for,
    // and where the client was put meanwhile.
    std::optional<QPoint> pendingOuter;
    QPoint placedClient;
    // Which move the lapse timer belongs to, and whether it runs.
    int generation = 0;
    bool lapseArmed = false;
    bool settleQueued = false;
};

class Records final : public QAbstractNativeEventFilter
{
public:
    static Records &instance()
    {
        static Records records;
        return records;
    }

    // The record of the widget's current native window, made if need be.
    Record &of(QWidget *window)
    {
        const auto native = xcb_window_t(window->winId());
        auto it = m_records.find(native);
        if (it == m_records.end() || it->widget != window) {
            // Entries of deleted widgets or recreated windows would pile up.
            m_records.removeIf([](const auto &entry) {
                return entry.value().widget.isNull() ||
                       xcb_window_t(entry.value().widget->internalWinId()) != entry.key();
            });
            it = m_records.insert(native, Record{});
            it->widget = window;
        }
        return *it;
    }

    Record *find(xcb_window_t native)
    {
        const auto it = m_records.find(native);
        return it == m_records.end() ? nullptr : &*it;
    }

    // Installed only while some window waits for an answer or its frame.
    void updateFilter()
    {
        const bool needed = std::any_of(m_records.cbegin(), m_records.cend(), [](const Record &r) {
            return r.holdSyntheticConfigure || r.pendingOuter;
        });
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (m_dispatcher && (!needed || m_dispatcher != dispatcher)) {
            // Removing is safe even from within nativeEventFilter().
            m_dispatcher->removeNativeEventFilter(this);
            m_dispatcher = nullptr;
        }
        if (needed && dispatcher && !m_dispatcher) {
            dispatcher->installNativeEventFilter(this);
            m_dispatcher = dispatcher;
        }
    }

    void setFrameExtentsAtom(xcb_atom_t atom) { m_frameExtents = atom; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

    void setPending(xcb_window_t native, Record &r, QPoint outer, QPoint client, bool mapped);
    void clearPending(Record &r);

private:
    void queueSettle(xcb_window_t native, Record &r);
    void armLapse(xcb_window_t native, Record &r);

    QHash<xcb_window_t, Record> m_records;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
};

void settle(xcb_window_t native);

bool Records::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const bool synthetic = event->response_type & 0x80;
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        Record *r = find(configure->window);
        if (!r)
            return false;
        if (synthetic && r->holdSyntheticConfigure)
            return true;
        if (r->pendingOuter)
            queueSettle(configure->window, *r);
        return false;
    }
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY: {
        const xcb_window_t window =
            (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                ? reinterpret_cast<const xcb_map_notify_event_t *>(event)->window
                : reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        Record *r = find(window);
        if (!r)
            return false;
        r->holdSyntheticConfigure = false;
        if (r->pendingOuter) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                armLapse(window, *r);
            queueSettle(window, *r);
        }
        updateFilter();
        return false;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->atom != m_frameExtents || property->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        Record *r = find(property->window);
        if (!r)
            return false;
        r->holdSyntheticConfigure = false;
        if (r->pendingOuter)
            queueSettle(property->window, *r);
        updateFilter();
        return false;
    }
    case XCB_DESTROY_NOTIFY:
        if (m_records.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window))
            updateFilter();
        return false;
    default:
        return false;
    }
}

// Settling reads properties and moves the widget: not from within Qt's event
// handling, and once for a burst of events.
void Records::queueSettle(xcb_window_t native, Record &r)
{
    if (r.settleQueued || !r.widget)
        return;
    r.settleQueued = true;
    QTimer::singleShot(0, r.widget.data(), [native] { settle(native); });
}

void Records::setPending(xcb_window_t native, Record &r, QPoint outer, QPoint client, bool mapped)
{
    ++r.generation;
    r.lapseArmed = false;
    r.pendingOuter = outer;
    r.placedClient = client;
    if (mapped)
        armLapse(native, r);
    updateFilter();
}

void Records::clearPending(Record &r)
{
    r.pendingOuter.reset();
    updateFilter();
}

void Records::armLapse(xcb_window_t native, Record &r)
{
    if (r.lapseArmed || !r.widget)
        return;
    r.lapseArmed = true;
    const int generation = r.generation;
    QTimer::singleShot(lateFrameGraceMs, r.widget.data(), [this, native, generation] {
        Record *late = find(native);
        if (late && late->generation == generation)
            clearPending(*late);
    });
}

// Sends a frame request for an unmapped window; the answer is read later.
void sendFrameRequest(xcb_connection_t *c, const Atoms &a, xcb_window_t native, Record &r)
{
    switch (windowManager(c, a)) {
    case WindowManager::None:
        r.request = Record::Request::NoWindowManager;
        return;
    case WindowManager::Running:
        r.request = Record::Request::NotTaken;
        return;
    case WindowManager::AnswersFrameRequests:
        break;
    }
    Records::instance().setFrameExtentsAtom(a.frameExtents);
    r.holdSyntheticConfigure = true;
    Records::instance().updateFilter();
    // A value left from an earlier request or mapping may be out of date.
    xcb_delete_property(c, native, a.frameExtents);
    sendToRoot(c, native, a.requestFrameExtents, {});
    xcb_flush(c);
    r.request = Record::Request::Sent;
    r.sentAt.start();
}

enum class Wait { UpToTimeout, No };

// The window manager's extents for a window. Asks it if nobody has yet and
// the window is not mapped. Polls the property with round trips rather than
// reading events: Qt's reader thread takes every event off its connection,
// and stealing some would break Qt.
std::optional<QMargins> x11FrameExtents(xcb_connection_t *c, QWidget *window, Wait wait)
{
    const Atoms &a = atoms(c);
    const auto native = xcb_window_t(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    Record &r = Records::instance().of(window);
    // Without a window manager nobody sets the property: no round trip for
    // it on every tick.
    if (r.request == Record::Request::NoWindowManager)
        return r.extents;
    // The window manager keeps the property of a mapped window up to date.
    const bool mapped = window->isVisible();
    if (mapped || r.request == Record::Request::Sent) {
        if (auto extents = readFrameExtents(c, a, native, dpr)) {
            r.request = Record::Request::Answered;
            r.extents = extents;
            return extents;
        }
    }
    if (r.request == Record::Request::NotSent && !mapped && wait == Wait::UpToTimeout)
        sendFrameRequest(c, a, native, r);
    if (r.request == Record::Request::Sent && !mapped && wait == Wait::UpToTimeout) {
        while (r.sentAt.elapsed() < frameExtentsTimeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (auto extents = readFrameExtents(c, a, native, dpr)) {
                r.request = Record::Request::Answered;
                r.extents = extents;
                return extents;
            }
        }
    }
    return r.extents;
}

// The frame around the client area: Qt's own figure once it has one,
// otherwise the window manager's answer, otherwise nothing yet.
std::optional<QMargins> x11FrameMargins(xcb_connection_t *c, QWidget *window, Wait wait)
{
    // A frameless window is its own outer rectangle: nothing to ask.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QMargins();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    return x11FrameExtents(c, window, wait);
}

// Whether a frame is still to come for a window whose frame is not known.
bool frameExpected(xcb_connection_t *c, Record &r)
{
    if (r.request == Record::Request::NotSent && windowManager(c, atoms(c)) == WindowManager::None)
        r.request = Record::Request::NoWindowManager;
    return r.request != Record::Request::NoWindowManager;
}

// The one correction of a move made while the frame was unknown, once it is
// known. A window moved since (by the user, the window manager or the
// program) is where someone wants it: left alone.
void settle(xcb_window_t native)
{
    Records &records = Records::instance();
    Record *r = records.find(native);
    if (!r)
        return;
    r->settleQueued = false;
    QWidget *window = r->widget;
    xcb_connection_t *c = x11Connection();
    if (!r->pendingOuter || !window || !c || xcb_window_t(window->internalWinId()) != native)
        return;
    if (window->geometry().topLeft() != r->placedClient) {
        records.clearPending(*r);
        return;
    }
    const auto margins = x11FrameMargins(c, window, Wait::No);
    r = records.find(native);
    if (!margins || !r || !r->pendingOuter)
        return;
    const QPoint client = *r->pendingOuter + QPoint(margins->left(), margins->top());
    records.clearPending(*r);
    if (client != window->geometry().topLeft())
        window->setGeometry(QRect(client, window->size()));
}

} // namespace

QRect outerGeometry(QWidget *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !qtonly::isTopLevel(window))
        return qtonly::outerGeometry(window);
    return window->geometry().marginsAdded(
        x11FrameMargins(c, window, Wait::UpToTimeout).value_or(QMargins()));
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
    const auto margins = x11FrameMargins(c, window, Wait::UpToTimeout);
    const QMargins m = margins.value_or(QMargins());
    const QPoint client = outerTopLeft + QPoint(m.left(), m.top());
    window->setGeometry(QRect(client, window->size()));

    Records &records = Records::instance();
    records.setFrameExtentsAtom(atoms(c).frameExtents);
    Record &r = records.of(window);
    if (!margins && frameExpected(c, r))
        records.setPending(xcb_window_t(window->winId()), r, outerTopLeft, client,
                           window->isVisible());
    else if (r.pendingOuter)
        records.clearPending(r);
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
    const Atoms &a = atoms(c);
    const auto native = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, native, a.motifWmHints, a.motifWmHints, 32, 5,
                        hints);
    xcb_flush(c);
    // Other decorations may mean another frame. Asking now lets the answer
    // come while the caller builds the rest of the window.
    Records &records = Records::instance();
    Record &r = records.of(window);
    r.request = Record::Request::NotSent;
    r.extents.reset();
    if (!window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint))
        sendFrameRequest(c, a, native, r);
    records.updateFilter();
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
        return x11FrameExtents(c, window, Wait::UpToTimeout);
    return std::nullopt;
}

void flush()
{
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

} // namespace app::windowsystem
