// Both Win32 forms from inside their own process, under Wine: what the
// driver cannot see from outside, since fonts are GDI objects of the
// program's own and a DPI change comes from the system alone. Every
// control's font as designed (face, height at the window's DPI, weight,
// character set) and the panel label's; Form1's answer to
// WM_GETDPISCALEDSIZE; and WM_DPICHANGED laying each form out again, places
// and fonts, at 144 dpi and back. Checked against tests/support/Design.h.
// Prints "N passed, N failed".
#include "app/win32/Dpi.h"
#include "app/win32/Form1.h"
#include "roster/core/SealedRoster.h"
#include "tests/support/Design.h"

#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace design = testsupport::design;

namespace {

int g_passed = 0;
int g_failed = 0;

void check(bool ok, const std::string &what)
{
    (ok ? g_passed : g_failed)++;
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
}

// The program's own loop, for a while.
void pump(HWND form, DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsWindow(form) && IsDialogMessageW(form, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < end);
}

std::string utf8(std::wstring_view w)
{
    std::string s(std::size_t(w.size()) * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), int(s.size()),
                                      nullptr, nullptr);
    s.resize(std::size_t(n > 0 ? n : 0));
    return s;
}

std::string rectText(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// A child where the design puts it at `dpi`, to within a pixel, and in the
// designed font: the face, the character height in whole pixels with halves
// rounded down (LOGFONT's negative height), the weight, GB2312.
void checkControl(HWND parent, HWND w, const std::string &name, const design::Place &place,
                  const design::Font &font, int dpi)
{
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    if (!w) {
        check(false, name + " exists");
        return;
    }
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    const auto px = [dpi](int twips) {
        return double(twips) * dpi / design::kTwipsPerInch;
    };
    check(std::abs(r.left - px(place.left)) < 1.0 && std::abs(r.top - px(place.top)) < 1.0 &&
              std::abs(r.right - r.left - px(place.width)) < 1.0 &&
              std::abs(r.bottom - r.top - px(place.height)) < 1.0,
          name + " at " + rectText(r) + at);

    LOGFONTW lf{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    const bool got = handle && GetObjectW(handle, sizeof lf, &lf) == sizeof lf;
    const int height = -int(std::ceil(font.points * dpi / 72.0 - 0.5));
    const std::u16string_view face = design::faceName(font.face);
    check(got && lf.lfHeight == height && lf.lfWeight == font.weight &&
              lf.lfCharSet == GB2312_CHARSET &&
              std::wstring_view(lf.lfFaceName) == std::wstring(face.begin(), face.end()),
          name + " in " + utf8(lf.lfFaceName) + " " + std::to_string(lf.lfHeight) + " weight " +
              std::to_string(lf.lfWeight) + at);
}

void checkForm1(HWND form, int dpi)
{
    for (std::size_t i = 0; i < design::kControls.size(); ++i) {
        const design::Control &c = design::kControls[i];
        checkControl(form, GetDlgItem(form, win32::Form1::kFirstControlId + int(i)),
                     std::string(c.name), c.place, c.font, dpi);
    }
}

void checkForm2(HWND panel, int dpi)
{
    checkControl(panel, GetDlgItem(panel, win32::Form2::kLabel1Id), "Form2's Label1",
                 design::kForm2Label, design::kForm2LabelFont, dpi);
}

// What Windows sends when the window lands on a monitor of another DPI:
// first the size it should have there, then the change with that size.
void dpiChange(HWND window, int dpi, const SIZE &size)
{
    RECT now{};
    GetWindowRect(window, &now);
    RECT suggested{now.left, now.top, now.left + size.cx, now.top + size.cy};
    SendMessageW(window, win32::dpi::kWmDpiChanged, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

SIZE outerSize(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

int wmain()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Fonts and places only, no lookup: a roster of no slot will do.
    const roster::SealedRoster noRoster;
    win32::Form1 form1(noRoster, {u"测试标题", u"0000-0000000"});
    if (!win32::Form1::registerClasses(instance) || !form1.create(instance)) {
        check(false, "Form1 is created");
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    form1.show(SW_SHOW);
    const HWND form = form1.hwnd();
    // A few ticks: the first makes the panel.
    pump(form, 300);
    const HWND panel = FindWindowW(win32::Form2::kClassName, nullptr);
    check(panel != nullptr, "Timer1 made the panel");

    const int dpi = win32::dpi::forWindow(form);
    checkForm1(form, dpi);
    if (panel)
        checkForm2(panel, dpi);

    // Sent here, a change leaves the title bar and borders at the system's
    // DPI: Form1's outer size is asked for, its client area not checked.
    const int other = dpi == 144 ? 96 : 144;
    int from = dpi;
    for (const int to : {other, dpi}) {
        SIZE size{};
        const LRESULT handled = SendMessageW(form, win32::dpi::kWmGetDpiScaledSize, WPARAM(to),
                                             reinterpret_cast<LPARAM>(&size));
        const LONG style = GetWindowLongW(form, GWL_STYLE), ex = GetWindowLongW(form, GWL_EXSTYLE);
        const RECT outer = win32::dpi::windowRectForClient(
            {0, 0, LONG(std::lround(double(design::kForm1ClientWidth) * to / 1440)),
             LONG(std::lround(double(design::kForm1ClientHeight) * to / 1440))},
            DWORD(style), DWORD(ex), to);
        check(handled && size.cx == outer.right - outer.left && size.cy == outer.bottom - outer.top,
              "WM_GETDPISCALEDSIZE asks for the designed client area at " + std::to_string(to) +
                  " dpi");
        dpiChange(form, to, size);
        if (panel) {
            const SIZE now = outerSize(panel);
            dpiChange(panel, to, {LONG(now.cx * to / from), LONG(now.cy * to / from)});
        }
        from = to;
        pump(form, 100);
        checkForm1(form, to);
        if (panel)
            checkForm2(panel, to);
    }

    PostMessageW(form, WM_CLOSE, 0, 0);
    pump(form, 300);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
