// A window manager that announces itself and its support of frame requests
// on the root and never answers one, made on an X connection of its own; it
// leaves the root as it found it. For a display nothing else manages. Used by
// the window-system tests and by the start-up bench; X (xcb) only, so the
// bench needs no Qt for it.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace testsupport {

class SilentWindowManager
{
public:
    SilentWindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t supported[] = {atom("_NET_REQUEST_FRAME_EXTENTS"),
                                        atom("_NET_FRAME_EXTENTS")};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_check, checkAtom,
                            XCB_ATOM_WINDOW, 32, 1, &m_check);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, checkAtom, XCB_ATOM_WINDOW,
                            32, 1, &m_check);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 2, supported);
        m_ready = sync();
    }

    ~SilentWindowManager()
    {
        if (m_ready) {
            xcb_delete_property(m_connection, m_root, atom("_NET_SUPPORTING_WM_CHECK"));
            xcb_delete_property(m_connection, m_root, atom("_NET_SUPPORTED"));
            xcb_destroy_window(m_connection, m_check);
            sync();
        }
        xcb_disconnect(m_connection);
    }

    SilentWindowManager(const SilentWindowManager &) = delete;
    SilentWindowManager &operator=(const SilentWindowManager &) = delete;

    bool ready() const { return m_ready; }

    // What a window manager writes once it has framed the window, late.
    // Margins: anything with left(), right(), top() and bottom().
    template <typename Margins> bool publishFrameExtents(std::uint64_t window, const Margins &m)
    {
        // _NET_FRAME_EXTENTS is left, right, top, bottom.
        const std::uint32_t extents[4] = {std::uint32_t(m.left()), std::uint32_t(m.right()),
                                          std::uint32_t(m.top()), std::uint32_t(m.bottom())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window),
                            atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
        return sync();
    }

    // As a user's drag would, with nobody's frame in between. Point: anything
    // with x() and y().
    template <typename Point> bool moveWindow(std::uint64_t window, const Point &to)
    {
        const std::uint32_t position[2] = {std::uint32_t(to.x()), std::uint32_t(to.y())};
        xcb_configure_window(m_connection, xcb_window_t(window),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        return sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // A round trip: everything sent before it has reached the server.
    bool sync()
    {
        auto *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_check = XCB_WINDOW_NONE;
    bool m_ready = false;
};

} // namespace testsupport
