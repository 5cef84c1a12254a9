// A top-level window's outer rectangle (frame included) in screen pixels, and
// moves and resizes of it that leave its z-order and activation alone. Both
// forms dock and centre by these.
#pragma once

#include <windows.h>

namespace win32::geometry {

inline RECT outerRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

inline void moveTo(HWND window, int left, int top)
{
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// One edge at a time, as the form sets Left and Top; a window already there
// is not sent a move that changes nothing (the docking tick asks 20 times a
// second).
inline void moveLeftTo(HWND window, int left)
{
    const RECT r = outerRect(window);
    if (r.left != left)
        moveTo(window, left, r.top);
}

inline void moveTopTo(HWND window, int top)
{
    const RECT r = outerRect(window);
    if (r.top != top)
        moveTo(window, r.left, top);
}

inline void resizeTo(HWND window, int width, int height)
{
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace win32::geometry
