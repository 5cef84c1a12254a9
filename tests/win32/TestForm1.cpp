// The Win32 Form1 from inside its own process, under Wine: what only code in
// the process can see or send. Every control's id, class, place and font at
// the window's DPI; WM_GETDPISCALEDSIZE and WM_DPICHANGED laying it all out
// again at 144 dpi and back; Tab moving along the tab order; Enter and Esc
// pressing no button through IsDialogMessageW, where Space does; the heading
// and the panel button keeping their full captions; Timer1 creating the
// panel; WM_CLOSE ending the message loop. Prints "N passed, N failed".
#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/win32/Dpi.h"
#include "app/win32/Form1.h"
#include "app/win32/Twips.h"
#include "app/win32/WideText.h"
#include "roster/core/BuiltInRoster.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

int g_passed = 0;
int g_failed = 0;

void check(bool ok, const std::string &what)
{
    (ok ? g_passed : g_failed)++;
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
}

// Message boxes the form opened, each closed again at once.
int g_boxes = 0;
HHOOK g_hook = nullptr;

LRESULT CALLBACK closeBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        wchar_t name[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (std::wstring_view(name) == L"#32770") {
            ++g_boxes;
            PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// The program's own loop, for a while or until WM_QUIT; false on WM_QUIT.
bool pump(HWND form, DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return false;
            if (IsWindow(form) && IsDialogMessageW(form, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < end);
    return true;
}

// A key as the keyboard would bring it: down and up, to the focused window.
void key(HWND form, UINT vk)
{
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, vk, 1);
    if (vk == VK_SPACE)
        PostMessageW(focus, WM_CHAR, L' ', 1);
    PostMessageW(focus, WM_KEYUP, vk, 0xC0000001);
    pump(form, 150);
}

std::string utf8(std::wstring_view w)
{
    std::string s(std::size_t(w.size()) * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), int(s.size()),
                                      nullptr, nullptr);
    s.resize(std::size_t(n > 0 ? n : 0));
    return s;
}

std::wstring windowText(HWND w)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(w, text.data(), int(text.size()))));
    return text;
}

RECT childRect(HWND form, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Every control where the design puts it at `dpi`, in the designed font; and
// the client area, where the frame is at that DPI too.
void checkLayout(HWND form, int dpi, bool frameAtDpi = true)
{
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    if (frameAtDpi) {
        RECT client{};
        GetClientRect(form, &client);
        const SIZE want = win32::twips::form1ClientSize(dpi);
        check(client.right == want.cx && client.bottom == want.cy,
              "client area " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                  at);
    }
    for (const form::ControlDesign &d : form::kForm1Controls) {
        const std::string name = std::string(d.name);
        HWND w = GetDlgItem(form, win32::Form1::controlId(d.id));
        if (!w) {
            check(false, name + " has id " + std::to_string(win32::Form1::controlId(d.id)));
            continue;
        }
        const RECT r = childRect(form, w);
        const RECT designed = win32::twips::toPixelRect(d.place, dpi);
        check(sameRect(r, designed), name + " at " + rectText(r) + at);
        LOGFONTW lf{};
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
        const bool got = font && GetObjectW(font, sizeof lf, &lf) == sizeof lf;
        check(got && lf.lfHeight == win32::twips::fontHeight(d.font.points, dpi) &&
                  lf.lfWeight == d.font.weight && lf.lfCharSet == form::kGb2312Charset &&
                  std::u16string_view(win32::fromWide(lf.lfFaceName)) ==
                      form::faceName(d.font.face),
              name + " font " + utf8(lf.lfFaceName) + " " + std::to_string(lf.lfHeight) + at);
    }
}

void dpiChange(HWND form, int dpi)
{
    SIZE size{};
    const LRESULT handled = SendMessageW(form, win32::dpi::kWmGetDpiScaledSize, WPARAM(dpi),
                                         reinterpret_cast<LPARAM>(&size));
    const SIZE client = win32::twips::form1ClientSize(dpi);
    const RECT outer = win32::dpi::windowRectForClient(
        {0, 0, client.cx, client.cy}, DWORD(GetWindowLongW(form, GWL_STYLE)),
        DWORD(GetWindowLongW(form, GWL_EXSTYLE)), dpi);
    check(handled && size.cx == outer.right - outer.left && size.cy == outer.bottom - outer.top,
          "WM_GETDPISCALEDSIZE asks for the designed client area at " + std::to_string(dpi));
    RECT now{};
    GetWindowRect(form, &now);
    RECT suggested{now.left, now.top, now.left + size.cx, now.top + size.cy};
    SendMessageW(form, win32::dpi::kWmDpiChanged, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    pump(form, 100);
}

} // namespace

int wmain()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    g_hook = SetWindowsHookExW(WH_CBT, closeBoxes, nullptr, GetCurrentThreadId());

    check(win32::Form1::registerClasses(instance), "both window classes register");
    win32::Form1 form1(roster::builtInRoster(), {u"测试标题", u"0000-0000000"});
    if (!form1.create(instance)) {
        check(false, "Form1 is created");
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    form1.show(SW_SHOW);
    HWND form = form1.hwnd();
    pump(form, 300);

    wchar_t name[64] = {};
    GetClassNameW(form, name, 64);
    check(std::wstring_view(name) == win32::Form1::kClassName, "class " + utf8(name));
    check(std::u16string_view(win32::fromWide(windowText(form))) == form::texts::kForm1Caption,
          "caption " + utf8(windowText(form)));
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) &&
              !(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)),
          "fixed single border, close box only");
    check(GetWindow(form, GW_OWNER) == nullptr, "Form1 has no owner");

    check(GetFocus() == GetDlgItem(form, win32::Form1::controlId(form::Control::Text1_0)),
          "shown with the focus in Text1(0)");

    const int dpi = win32::dpi::forWindow(form);
    checkLayout(form, dpi);
    HWND heading = GetDlgItem(form, win32::Form1::controlId(form::Control::Label5));
    HWND panelButton = GetDlgItem(form, win32::Form1::controlId(form::Control::Command4));
    check(std::u16string_view(win32::fromWide(windowText(heading))) == form::texts::kHeading,
          "Label5 keeps the whole heading as its text");
    check(std::u16string_view(win32::fromWide(windowText(panelButton))) == form::texts::kCommand4,
          "Command4 keeps its caption as its text");

    // Sent here, the change leaves the title bar and borders at the system's
    // DPI, which Windows would scale: the client area is not checked then.
    dpiChange(form, 144);
    checkLayout(form, 144, dpi == 144);
    dpiChange(form, dpi);
    checkLayout(form, dpi);

    // Tab order: the two entry boxes, then the visible buttons.
    auto control = [form](form::Control c) {
        return GetDlgItem(form, win32::Form1::controlId(c));
    };
    SetFocus(control(form::Control::Text1_0));
    key(form, VK_TAB);
    check(GetFocus() == control(form::Control::Text1_1), "Tab: Text1(0) to Text1(1)");
    key(form, VK_TAB);
    check(GetFocus() == control(form::Control::Command3), "Tab: Text1(1) to Command3");
    key(form, VK_TAB);
    check(GetFocus() == control(form::Control::Command4), "Tab: Command3 to Command4");
    key(form, VK_TAB);
    check(GetFocus() == control(form::Control::Text1_0), "Tab: Command4 back to Text1(0)");

    // Command3 with both boxes empty would show the not-found box.
    SetFocus(control(form::Control::Command3));
    for (UINT vk : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        key(form, vk);
        check(g_boxes == 0 && IsWindow(form),
              std::string(vk == VK_RETURN ? "Enter" : "Esc") + " on Command3 presses nothing");
    }
    SetFocus(control(form::Control::Text1_0));
    key(form, VK_RETURN);
    key(form, VK_ESCAPE);
    check(g_boxes == 0 && IsWindow(form), "Enter and Esc in Text1(0) press nothing");
    const LONG buttonStyle = GetWindowLongW(control(form::Control::Command3), GWL_STYLE);
    check((buttonStyle & BS_TYPEMASK) == BS_PUSHBUTTON,
          "Command3 never becomes the default button");
    SetFocus(control(form::Control::Command3));
    key(form, VK_SPACE);
    check(g_boxes == 1, "Space on Command3 looks up (the not-found box came)");

    // Timer1 makes the panel on its first tick, hidden, docked on the right.
    pump(form, 200);
    HWND panel = FindWindowW(L"ScoreQueryForm2", nullptr);
    check(panel && !IsWindowVisible(panel), "Timer1 made Form2, hidden");
    if (panel) {
        RECT f{}, p{};
        GetWindowRect(form, &f);
        GetWindowRect(panel, &p);
        check(p.left == f.right && p.top == f.top && p.bottom - p.top == f.bottom - f.top,
              "Form2 at " + rectText(p) + ", against Form1's right edge");
        check(GetWindow(panel, GW_OWNER) == nullptr &&
                  (GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) &&
                  (GetWindowLongW(panel, GWL_STYLE) & WS_POPUP),
              "Form2 is an unowned tool popup");
        HWND label = GetDlgItem(panel, 2000);
        check(label && std::u16string_view(win32::fromWide(windowText(label))) ==
                           form::texts::instructions(u"0000-0000000"),
              "Form2's label 2000 holds the instructions");
        SendMessageW(panelButton, BM_CLICK, 0, 0);
        pump(form, 100);
        check(IsWindowVisible(panel), "Command4 shows the panel");
        SendMessageW(panelButton, BM_CLICK, 0, 0);
        pump(form, 100);
        check(!IsWindowVisible(panel), "Command4 hides it again");
        // Closed by the window system: the next tick makes a new one.
        SendMessageW(panel, WM_CLOSE, 0, 0);
        pump(form, 200);
        HWND again = FindWindowW(L"ScoreQueryForm2", nullptr);
        check(again && again != panel && !IsWindowVisible(again),
              "after Form2 was closed, a new hidden one");
    }

    PostMessageW(form, WM_CLOSE, 0, 0);
    const bool quit = !pump(form, 1000);
    check(quit && !IsWindow(form) && !FindWindowW(L"ScoreQueryForm2", nullptr),
          "WM_CLOSE destroys both windows and ends the loop");

    UnhookWindowsHookEx(g_hook);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
