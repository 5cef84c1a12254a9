// What both forms' windows share, over the form's interface View
// (form::Form1View, form::Form2View). The window procedure: the object that
// made a window is kept in its GWLP_USERDATA from WM_NCCREATE on and gets
// every message (handle), and at WM_NCDESTROY it lets go of the window
// (windowGone) before Windows forgets the handle. The window's DPI and its
// fonts at that DPI, with the one WM_DPICHANGED handler. And the window's
// outer rectangle (frame included) in twips of the screen, read and set as
// the form's Left, Top, Width and Height, with moves and resizes that leave
// z-order and activation alone: the form::WindowGeometry that View hands
// out.
#pragma once

#include "app/form/FormView.h"
#include "app/win32/Dpi.h"
#include "app/win32/Fonts.h"
#include "app/win32/Twips.h"
#include "app/win32/WideText.h"

#include <windows.h>

#include <string_view>
#include <utility>

namespace win32 {

// The background of both forms and of their labels.
inline HBRUSH formBackground()
{
    return GetSysColorBrush(COLOR_BTNFACE);
}

template <typename View> class FormWindow : public View, public form::WindowGeometry
{
public:
    FormWindow() = default;
    FormWindow(const FormWindow &) = delete;
    FormWindow &operator=(const FormWindow &) = delete;
    // A window the form has not destroyed itself goes without its handlers.
    ~FormWindow() override
    {
        if (m_hwnd) {
            SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
            DestroyWindow(m_hwnd);
        }
    }

    HWND hwnd() const { return m_hwnd; }

    form::WindowGeometry &windowGeometry() override { return *this; }
    double left() override { return twips::fromPixels(outerRect().left, m_dpi); }
    double top() override { return twips::fromPixels(outerRect().top, m_dpi); }
    double width() override
    {
        const RECT r = outerRect();
        return twips::fromPixels(r.right - r.left, m_dpi);
    }
    double height() override
    {
        const RECT r = outerRect();
        return twips::fromPixels(r.bottom - r.top, m_dpi);
    }
    // One edge at a time, as the form sets them; a window already there is
    // not sent a move that changes nothing (the docking tick asks 20 times a
    // second).
    void setLeft(double twips) override
    {
        const RECT r = outerRect();
        const int left = twips::toWholePixels(twips, m_dpi);
        if (m_hwnd && r.left != left)
            moveTo(left, r.top);
    }
    void setTop(double twips) override
    {
        const RECT r = outerRect();
        const int top = twips::toWholePixels(twips, m_dpi);
        if (m_hwnd && r.top != top)
            moveTo(r.left, top);
    }
    void setWidth(double twips) override
    {
        const RECT r = outerRect();
        if (m_hwnd)
            resizeTo({twips::toWholePixels(twips, m_dpi), r.bottom - r.top});
    }
    void setHeight(double twips) override
    {
        const RECT r = outerRect();
        if (m_hwnd)
            resizeTo({r.right - r.left, twips::toWholePixels(twips, m_dpi)});
    }
    // The primary monitor's full size, as the window's DPI maps it.
    double screenWidth() override
    {
        return twips::fromPixels(GetSystemMetrics(SM_CXSCREEN), m_dpi);
    }
    double screenHeight() override
    {
        return twips::fromPixels(GetSystemMetrics(SM_CYSCREEN), m_dpi);
    }

protected:
    // The class of a form's windows; false if Windows refused it.
    static bool registerClass(HINSTANCE instance, const wchar_t *name, HICON icon = nullptr)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = name;
        return RegisterClassExW(&wc) != 0;
    }

    // Makes the top-level window, unowned and hidden, with its outer size
    // outerAt(dpi) at the DPI of the monitor it is put on (made at the
    // system's, resized only for another); takes that DPI and fonts at it.
    // False if Windows would not make it.
    template <typename OuterAt>
    bool createWindow(HINSTANCE instance, const wchar_t *className, std::u16string_view caption,
                      DWORD style, DWORD exStyle, POINT at, OuterAt outerAt)
    {
        const SIZE initial = outerAt(dpi::systemDpi());
        CreateWindowExW(exStyle, className, toWide(caption).c_str(), style, at.x, at.y, initial.cx,
                        initial.cy, nullptr, nullptr, instance, this);
        if (!m_hwnd)
            return false;
        m_dpi = dpi::forWindow(m_hwnd);
        m_fonts = FontSet(m_dpi);
        if (const SIZE size = outerAt(m_dpi); size.cx != initial.cx || size.cy != initial.cy)
            resizeTo(size);
        return true;
    }

    // Places, sizes and fonts of what the window holds, at m_dpi.
    virtual void layOut() = 0;
    // Every message but WM_DPICHANGED; DefWindowProcW for what it leaves.
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // At WM_NCDESTROY, m_hwnd already null: the children are gone too.
    virtual void windowGone() {}

    HWND m_hwnd = nullptr;
    int m_dpi = twips::kDefaultDpi;
    FontSet m_fonts;

private:
    RECT outerRect() const
    {
        RECT r{};
        GetWindowRect(m_hwnd, &r);
        return r;
    }
    void moveTo(int left, int top)
    {
        SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void resizeTo(SIZE size)
    {
        SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Windows' rectangle for the new DPI, and everything inside laid out again.
    void dpiChanged(int dpi, const RECT &suggested)
    {
        m_dpi = dpi;
        // The old fonts are deleted once layOut has given the children the new.
        FontSet old = std::exchange(m_fonts, FontSet(m_dpi));
        SetWindowPos(m_hwnd, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layOut();
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto *self = static_cast<FormWindow *>(
                reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
            self->m_hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            dpi::enableNonClientScaling(hwnd);
        }
        auto *self = reinterpret_cast<FormWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->m_hwnd = nullptr;
            self->windowGone();
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case dpi::kWmDpiChanged:
            self->dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT *>(lParam));
            return 0;
        }
        return self->handle(message, wParam, lParam);
    }
};

} // namespace win32
