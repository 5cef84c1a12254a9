#include "app/win32/Form1.h"

#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/win32/Buttons.h"
#include "app/win32/Dpi.h"
#include "app/win32/MessageBox.h"
#include "app/win32/OwnerDraw.h"
#include "app/win32/ResourceIds.h"
#include "app/win32/Twips.h"
#include "app/win32/WideText.h"
#include "roster/core/SecureBuffer.h"

#include <utility>

namespace win32 {

namespace {

// A fixed single border with the close box only; no WS_THICKFRAME.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

struct ChildClass
{
    const wchar_t *name = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};

ChildClass childClass(const form::ControlDesign &d)
{
    switch (d.kind) {
    case form::Kind::TextBox:
        return {L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case form::Kind::Label:
        // Labels take no focus: no WS_TABSTOP.
        return {L"STATIC",
                DWORD(d.id == form::Control::Label5 ? SS_OWNERDRAW : SS_LEFT) | SS_NOPREFIX, 0};
    case form::Kind::Button:
        return {
            L"BUTTON",
            DWORD(WS_TABSTOP | (d.id == form::Control::Command4 ? BS_OWNERDRAW : BS_PUSHBUTTON)),
            0};
    }
    return {};
}

COLORREF toColorRef(form::Colour c)
{
    return RGB(c.red, c.green, c.blue);
}

HICON loadIcon(HINSTANCE instance, int metricX, int metricY, int dpi)
{
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SCORE_QUERY), IMAGE_ICON,
                                         dpi::systemMetric(metricX, dpi),
                                         dpi::systemMetric(metricY, dpi), LR_DEFAULTCOLOR));
}

} // namespace

bool Form1::registerClasses(HINSTANCE instance)
{
    return registerClass(instance, kClassName,
                         LoadIconW(instance, MAKEINTRESOURCEW(IDI_SCORE_QUERY))) &&
           Form2::registerClass(instance);
}

Form1::Form1(const roster::SealedRoster &roster, form::BuildTexts texts)
    : m_form(*this, roster, std::move(texts))
{}

Form1::~Form1()
{
    m_form2.reset();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    for (HICON icon : m_icons)
        if (icon)
            DestroyIcon(icon);
}

bool Form1::create(HINSTANCE instance)
{
    m_instance = instance;
    if (!createWindow(instance, kClassName, form::texts::kForm1Caption, kStyle, kExStyle,
                      {CW_USEDEFAULT, CW_USEDEFAULT}, [this](int dpi) { return outerSize(dpi); }))
        return false;
    if (!createControls())
        return false;
    layOut();
    m_focus = control(form::Control::Text1_0);

    m_form.Load();
    // Only now: no tick may come before Load has run to its end.
    Timer1 = SetTimer(m_hwnd, kTimer1Id, form::kTimer1IntervalMs, nullptr);
    return Timer1 != 0;
}

void Form1::show(int showCommand)
{
    ShowWindow(m_hwnd, showCommand);
    UpdateWindow(m_hwnd);
}

bool Form1::createControls()
{
    // In tab order: Tab follows the order in which the children were made.
    for (const form::ControlDesign &d : form::kForm1Controls) {
        const ChildClass c = childClass(d);
        HWND w = CreateWindowExW(
            c.exStyle, c.name, toWide(d.caption).c_str(), WS_CHILD | WS_VISIBLE | c.style, 0, 0, 0,
            0, m_hwnd, reinterpret_cast<HMENU>(INT_PTR(controlId(d.id))), m_instance, nullptr);
        if (!w)
            return false;
        switch (d.kind) {
        case form::Kind::TextBox:
            // No limit to what may be typed (0: the largest Windows allows).
            SendMessageW(w, EM_SETLIMITTEXT, 0, 0);
            break;
        case form::Kind::Button:
            buttons::neverDefault(w);
            if (d.id == form::Control::Command4)
                buttons::trackHot(w);
            break;
        case form::Kind::Label:
            break;
        }
        m_controls[std::size_t(d.id)] = w;
    }
    // Screen readers name an edit box after the static text just before it
    // in z-order. The boxes are made first, for the tab order; each label is
    // moved to just before its box, and Tab, which skips labels, is unchanged.
    for (int i = 0; i < 4; ++i) {
        const HWND box = control(form::text1(i));
        const HWND above = GetWindow(box, GW_HWNDPREV);
        SetWindowPos(control(form::Control(int(form::Control::Label1) + i)),
                     above ? above : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    return true;
}

void Form1::layOut()
{
    for (const form::ControlDesign &d : form::kForm1Controls) {
        const RECT r = twips::toPixelRect(d.place, m_dpi);
        HWND w = control(d.id);
        SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(w, WM_SETFONT, WPARAM(m_fonts.font(d.font)), TRUE);
    }
    setIcons();
}

void Form1::setIcons()
{
    const std::array<HICON, 2> old = m_icons;
    m_icons = {loadIcon(m_instance, SM_CXICON, SM_CYICON, m_dpi),
               loadIcon(m_instance, SM_CXSMICON, SM_CYSMICON, m_dpi)};
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icons[0]));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icons[1]));
    for (HICON icon : old)
        if (icon)
            DestroyIcon(icon);
}

SIZE Form1::outerSize(int dpi) const
{
    const SIZE client = twips::form1ClientSize(dpi);
    const RECT outer =
        dpi::windowRectForClient({0, 0, client.cx, client.cy}, kStyle, kExStyle, dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

std::u16string Form1::text(int index)
{
    HWND box = control(form::text1(index));
    const int length = GetWindowTextLengthW(box);
    std::wstring buffer(std::size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(box, buffer.data(), length + 1);
    std::u16string text = fromWide(std::wstring_view(buffer.data(), std::size_t(copied)));
    // What was typed may be an ID-card number: no stray copy of ours is left.
    roster::wipe(buffer);
    return text;
}

void Form1::setText(int index, std::u16string_view text)
{
    if (m_ending)
        return;
    SetWindowTextW(control(form::text1(index)), toWide(text).c_str());
}

void Form1::setShown(form::Control c, bool shown)
{
    if (m_ending)
        return;
    HWND w = control(c);
    if (!shown && GetFocus() == w) {
        // A hidden control keeps the focus and the keyboard goes nowhere:
        // hand it on along the tab order, as the design's toolkit does.
        HWND next = GetNextDlgTabItem(m_hwnd, w, FALSE);
        ShowWindow(w, SW_HIDE);
        SetFocus(next && next != w ? next : m_hwnd);
        return;
    }
    ShowWindow(w, shown ? SW_SHOWNA : SW_HIDE);
}

void Form1::messageBox(std::u16string_view caption, std::u16string_view prompt)
{
    if (!m_ending)
        showMessage(m_hwnd, caption, prompt);
}

void Form1::setBusy(bool busy)
{
    m_busy = busy;
    if (busy) {
        // The key derivation blocks this thread: WM_SETCURSOR will not come
        // until it is done, so the wait cursor is set now and held by m_busy.
        m_previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    } else {
        SetCursor(m_previousCursor ? m_previousCursor : LoadCursorW(nullptr, IDC_ARROW));
        m_previousCursor = nullptr;
    }
}

void Form1::endProgram()
{
    if (m_ending)
        return;
    // At once, every window with it, and no further tick: WM_DESTROY stops
    // the timer and the message loop.
    m_ending = true;
    if (m_form2)
        m_form2->destroy();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    else
        PostQuitMessage(0);
}

form::Form2View *Form1::existingForm2()
{
    return m_form2 && m_form2->isAlive() ? m_form2.get() : nullptr;
}

form::Form2View &Form1::createForm2()
{
    auto panel = std::make_unique<Form2>(m_form.buildTexts().contactPhone);
    // A panel Windows would not make stays windowless: its operations do
    // nothing, and the next tick asks for a new one.
    panel->create(m_instance);
    m_form2 = std::move(panel);
    return *m_form2;
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kTimer1Id && !m_ending)
            m_form.Timer1_Timer();
        return 0;
    case WM_CLOSE:
        // Close box, Alt+F4, the system menu or anyone's WM_CLOSE.
        m_form.Unload();
        return 0;
    case WM_DESTROY:
        if (Timer1) {
            KillTimer(m_hwnd, Timer1);
            Timer1 = 0;
        }
        m_ending = true;
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        // A window that is no dialog forgets its focused control when it is
        // deactivated (a message box, another program): keep it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(m_hwnd, focus))
                m_focus = focus;
        } else if (m_focus && (GetWindowLongW(m_focus, GWL_STYLE) & WS_VISIBLE)) {
            // By its own style bit: IsWindowVisible would also ask about the
            // form, which may be activated before it is shown.
            SetFocus(m_focus);
        } else if (HWND first = GetNextDlgTabItem(m_hwnd, nullptr, FALSE)) {
            SetFocus(first);
        }
        return 0;
    case WM_SETCURSOR:
        if (m_busy) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC:
        return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
        return onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case dpi::kWmGetDpiScaledSize: {
        // The size for the new DPI is the designed client area at it, not
        // Windows' linear scaling of the old size, which rounds differently.
        *reinterpret_cast<SIZE *>(lParam) = outerSize(int(wParam));
        return TRUE;
    }
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void Form1::onCommand(int id, int code, HWND from)
{
    // The dialog manager's Enter and Esc come as IDOK and IDCANCEL from no
    // control: they press nothing.
    if (code != BN_CLICKED || m_ending || !from || from != GetDlgItem(m_hwnd, id))
        return;
    switch (static_cast<form::Control>(id - kFirstControlId)) {
    case form::Control::Command1:
        m_form.Command1_Click();
        break;
    case form::Control::Command2:
        m_form.Command2_Click();
        break;
    case form::Control::Command3:
        m_form.Command3_Click();
        break;
    case form::Control::Command4:
        m_form.Command4_Click();
        break;
    default:
        break;
    }
}

LRESULT Form1::onDrawItem(const DRAWITEMSTRUCT &item)
{
    const int id = int(item.CtlID);
    if (id == controlId(form::Control::Label5)) {
        const form::ControlDesign &d = form::design(form::Control::Label5);
        ownerdraw::drawHeading(item, m_fonts.font(d.font), toColorRef(form::kRed),
                               formBackground());
        return TRUE;
    }
    if (id == controlId(form::Control::Command4)) {
        const form::ControlDesign &d = form::design(form::Control::Command4);
        ownerdraw::drawStackedCaption(item, d.caption, m_fonts.font(d.font),
                                      buttons::isHot(item.hwndItem));
        return TRUE;
    }
    return FALSE;
}

LRESULT Form1::onControlColour(HDC dc, HWND from)
{
    // Labels are transparent on the form's own background; the heading and
    // the asterisks are red.
    const int index = GetDlgCtrlID(from) - kFirstControlId;
    const bool red =
        index >= 0 && index < form::kControlCount && form::kForm1Controls[std::size_t(index)].red;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, red ? toColorRef(form::kRed) : GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(formBackground());
}

} // namespace win32
