#include "app/win32/Form2.h"

#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/win32/Dpi.h"
#include "app/win32/Twips.h"
#include "app/win32/WideText.h"
#include "app/win32/WindowGeometry.h"

#include <utility>

namespace win32 {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
// Out of the taskbar, and never the active window: Form1 keeps the keyboard
// while the panel is shown, whatever is clicked on it.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

} // namespace

bool Form2::registerClass(HINSTANCE instance)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProcOf<Form2>;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
}

Form2::Form2(std::u16string_view contactPhone)
    : m_instructions(form::texts::instructions(contactPhone))
{}

Form2::~Form2()
{
    destroy();
}

bool Form2::create(HINSTANCE instance)
{
    const int dpi = dpi::systemDpi();
    const RECT client = twips::toPixelRect(form::kForm2Client, dpi);
    // No parent and no owner: the panel is a window of its own, as in the design.
    m_hwnd = CreateWindowExW(kExStyle, kClassName, toWide(form::texts::kForm2Caption).c_str(),
                             kStyle, 0, 0, client.right - client.left, client.bottom - client.top,
                             nullptr, nullptr, instance, this);
    if (!m_hwnd)
        return false;
    m_dpi = dpi::forWindow(m_hwnd);
    m_fonts = FontSet(m_dpi);
    Label1 = CreateWindowExW(0, L"STATIC", toWide(m_instructions).c_str(),
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, m_hwnd,
                             reinterpret_cast<HMENU>(INT_PTR(kLabel1Id)), instance, nullptr);
    if (!Label1) {
        destroy();
        return false;
    }
    const RECT size = twips::toPixelRect(form::kForm2Client, m_dpi);
    geometry::resizeTo(m_hwnd, size.right - size.left, size.bottom - size.top);
    layOut();
    return true;
}

void Form2::destroy()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

void Form2::layOut()
{
    const RECT r = twips::toPixelRect(form::kForm2Label1, m_dpi);
    SetWindowPos(Label1, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Label1, WM_SETFONT, WPARAM(m_fonts.font(form::kForm2Label1Font)), TRUE);
}

bool Form2::isShown()
{
    return m_hwnd && IsWindowVisible(m_hwnd);
}
void Form2::show()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_SHOWNA); // on top of others, not activated
}
void Form2::hide()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_HIDE);
}
void Form2::setLeft(double twips)
{
    if (m_hwnd)
        geometry::moveLeftTo(m_hwnd, twips::toWholePixels(twips, m_dpi));
}
void Form2::setTop(double twips)
{
    if (m_hwnd)
        geometry::moveTopTo(m_hwnd, twips::toWholePixels(twips, m_dpi));
}
void Form2::setWidth(double twips)
{
    if (m_hwnd) {
        const RECT r = geometry::outerRect(m_hwnd);
        geometry::resizeTo(m_hwnd, twips::toWholePixels(twips, m_dpi), r.bottom - r.top);
    }
}
void Form2::setHeight(double twips)
{
    if (m_hwnd) {
        const RECT r = geometry::outerRect(m_hwnd);
        geometry::resizeTo(m_hwnd, r.right - r.left, twips::toWholePixels(twips, m_dpi));
    }
}

LRESULT Form2::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click on the panel or its label (which passes it up) leaves
        // the active window as it is.
        return MA_NOACTIVATE;
    case WM_CTLCOLORSTATIC: {
        // The label on the panel's own background.
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case dpi::kWmDpiChanged: {
        m_dpi = HIWORD(wParam);
        FontSet old = std::exchange(m_fonts, FontSet(m_dpi));
        const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layOut();
        return 0;
    }
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

} // namespace win32
