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

inline void resizeTo(HWND window, int width, int height)
{
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace win32::geometry
