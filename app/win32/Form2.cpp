#include "app/win32/Form2.h"

#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/win32/Twips.h"
#include "app/win32/WideText.h"

namespace win32 {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
// Out of the taskbar, and never the active window: Form1 keeps the keyboard
// while the panel is shown, whatever is clicked on it.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

} // namespace

bool Form2::registerClass(HINSTANCE instance)
{
    return FormWindow::registerClass(instance, kClassName);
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
    // No parent and no owner: the panel is a window of its own, as in the
    // design. Borderless, its outer rectangle is its client area.
    const auto designedSize = [](int dpi) {
        const RECT r = twips::toPixelRect(form::kForm2Client, dpi);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    if (!createWindow(instance, kClassName, form::texts::kForm2Caption, kStyle, kExStyle, {0, 0},
                      designedSize))
        return false;
    Label1 = CreateWindowExW(0, L"STATIC", toWide(m_instructions).c_str(),
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, m_hwnd,
                             reinterpret_cast<HMENU>(INT_PTR(kLabel1Id)), instance, nullptr);
    if (!Label1) {
        destroy();
        return false;
    }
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
        return reinterpret_cast<LRESULT>(formBackground());
    }
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

} // namespace win32
