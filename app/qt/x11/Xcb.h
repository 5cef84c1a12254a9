// The xcb plumbing under the X11 window-system layer: Qt's connection (only
// while the platform is xcb), the atoms it uses, replies freed by their
// owner, 32-bit properties, client messages to the root window, and whether
// a window manager runs and answers frame requests.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace app::windowsystem::x11 {

// Qt's own connection, or none when the program runs on another platform.
xcb_connection_t *connection();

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

// Interned once per connection.
const Atoms &atoms(xcb_connection_t *c);

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> takeReply(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_window_t rootWindow(xcb_connection_t *c);

// The 32-bit items of a property, empty if it is absent or of another type.
std::vector<uint32_t> readProperty32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, uint32_t maxItems);

// A client message about `window`, sent to the root as the EWMH asks.
void sendToRoot(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data);

enum class WindowManager { None, Running, AnswersFrameRequests };

// Whether a window manager runs (its check window confirms itself, so the
// root property is not left over from one that died) and takes frame requests.
WindowManager windowManager(xcb_connection_t *c, const Atoms &a);

} // namespace app::windowsystem::x11
