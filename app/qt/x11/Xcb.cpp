#include "app/qt/x11/Xcb.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace app::windowsystem::x11 {

xcb_connection_t *connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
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

} // namespace app::windowsystem::x11
