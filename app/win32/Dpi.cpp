#include "app/win32/Dpi.h"

#include "app/win32/Twips.h"

namespace win32::dpi {

namespace {

using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
using GetDpiForSystemFn = UINT(WINAPI *)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI *)(int, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI *)(HWND);
// shcore.dll, Windows 8.1: MDT_EFFECTIVE_DPI is 0.
using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);

template <typename Fn> Fn lookUp(HMODULE module, const char *name)
{
    if (!module)
        return nullptr;
    // GetProcAddress hands out a generic pointer; the types above are the
    // documented signatures.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct Functions
{
    GetDpiForWindowFn getDpiForWindow = nullptr;
    GetDpiForSystemFn getDpiForSystem = nullptr;
    AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;
    GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
    EnableNonClientDpiScalingFn enableNonClientDpiScaling = nullptr;
    GetDpiForMonitorFn getDpiForMonitor = nullptr;
};

const Functions &functions()
{
    static const Functions f = [] {
        Functions r;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        r.getDpiForWindow = lookUp<GetDpiForWindowFn>(user32, "GetDpiForWindow");
        r.getDpiForSystem = lookUp<GetDpiForSystemFn>(user32, "GetDpiForSystem");
        r.adjustWindowRectExForDpi =
            lookUp<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
        r.getSystemMetricsForDpi =
            lookUp<GetSystemMetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
        r.enableNonClientDpiScaling =
            lookUp<EnableNonClientDpiScalingFn>(user32, "EnableNonClientDpiScaling");
        if (!r.getDpiForWindow) {
            // Only from the system folder, and kept loaded for the process.
            HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            r.getDpiForMonitor = lookUp<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor");
        }
        return r;
    }();
    return f;
}

int validOr(UINT dpi, int fallback)
{
    return dpi > 0 ? int(dpi) : fallback;
}

} // namespace

int systemDpi()
{
    const Functions &f = functions();
    if (f.getDpiForSystem)
        return validOr(f.getDpiForSystem(), twips::kDefaultDpi);
    int dpi = twips::kDefaultDpi;
    if (HDC screen = GetDC(nullptr)) {
        dpi = validOr(UINT(GetDeviceCaps(screen, LOGPIXELSX)), dpi);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

int forWindow(HWND window)
{
    const Functions &f = functions();
    if (f.getDpiForWindow)
        return validOr(f.getDpiForWindow(window), systemDpi());
    if (f.getDpiForMonitor) {
        UINT x = 0;
        UINT y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
        if (SUCCEEDED(f.getDpiForMonitor(monitor, 0, &x, &y)))
            return validOr(x, systemDpi());
    }
    return systemDpi();
}

RECT windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi)
{
    const Functions &f = functions();
    if (!f.adjustWindowRectExForDpi ||
        !f.adjustWindowRectExForDpi(&client, style, FALSE, exStyle, UINT(dpi)))
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

int systemMetric(int index, int dpi)
{
    const Functions &f = functions();
    if (f.getSystemMetricsForDpi)
        return f.getSystemMetricsForDpi(index, UINT(dpi));
    // Where there is no per-DPI variant, metrics are the system DPI's.
    return MulDiv(GetSystemMetrics(index), dpi, systemDpi());
}

void enableNonClientScaling(HWND window)
{
    if (const auto enable = functions().enableNonClientDpiScaling)
        enable(window);
}

} // namespace win32::dpi
