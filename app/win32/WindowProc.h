// The window procedure both forms register: the C++ object that made a
// window (passed as CreateWindowExW's last argument) is kept in the window's
// GWLP_USERDATA from WM_NCCREATE on and handles every message from then on;
// at WM_NCDESTROY it lets go of the window (windowGone) before Windows
// forgets the handle.
#pragma once

#include "app/win32/Dpi.h"

#include <windows.h>

namespace win32 {

template <typename Window>
LRESULT CALLBACK windowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *self =
            static_cast<Window *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        dpi::enableNonClientScaling(hwnd);
    }
    auto *self = reinterpret_cast<Window *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        self->windowGone();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

} // namespace win32
