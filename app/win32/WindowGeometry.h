// A top-level window's outer rectangle (frame included) in screen pixels, and
// moves and resizes of it that leave its z-order and activation alone; and
// WindowTwips, the form::WindowGeometry in twips over them that both forms
// hand to the form's handlers.
#pragma once

#include "app/form/FormView.h"
#include "app/win32/Twips.h"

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

namespace win32 {

// Reads the form's own handle and DPI at each call, which change as the
// window is made, moved to another monitor and destroyed; nothing is moved
// or sized without a window, nor once *ending is set. The screen is the
// primary monitor's full size, as the window's DPI maps it.
class WindowTwips final : public form::WindowGeometry
{
public:
    WindowTwips(const HWND &window, const int &dpi, const bool *ending = nullptr)
        : m_window(window)
        , m_dpi(dpi)
        , m_ending(ending)
    {}

    double left() override { return fromPixels(geometry::outerRect(m_window).left); }
    double top() override { return fromPixels(geometry::outerRect(m_window).top); }
    double width() override
    {
        const RECT r = geometry::outerRect(m_window);
        return fromPixels(r.right - r.left);
    }
    double height() override
    {
        const RECT r = geometry::outerRect(m_window);
        return fromPixels(r.bottom - r.top);
    }
    void setLeft(double twips) override
    {
        if (movable())
            geometry::moveLeftTo(m_window, toPixels(twips));
    }
    void setTop(double twips) override
    {
        if (movable())
            geometry::moveTopTo(m_window, toPixels(twips));
    }
    void setWidth(double twips) override
    {
        if (movable()) {
            const RECT r = geometry::outerRect(m_window);
            geometry::resizeTo(m_window, toPixels(twips), r.bottom - r.top);
        }
    }
    void setHeight(double twips) override
    {
        if (movable()) {
            const RECT r = geometry::outerRect(m_window);
            geometry::resizeTo(m_window, r.right - r.left, toPixels(twips));
        }
    }
    double screenWidth() override { return fromPixels(GetSystemMetrics(SM_CXSCREEN)); }
    double screenHeight() override { return fromPixels(GetSystemMetrics(SM_CYSCREEN)); }

private:
    bool movable() const { return m_window && !(m_ending && *m_ending); }
    double fromPixels(int pixels) const { return twips::fromPixels(pixels, m_dpi); }
    int toPixels(double twips) const { return twips::toWholePixels(twips, m_dpi); }

    const HWND &m_window;
    const int &m_dpi;
    const bool *m_ending;
};

} // namespace win32
