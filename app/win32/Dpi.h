// The DPI functions that Windows 7 lacks, looked up once at run time: a
// window's DPI (GetDpiForWindow, else the monitor's through shcore on 8.1,
// else the system's from GetDeviceCaps), the frame for a client area at a
// DPI (AdjustWindowRectExForDpi, else AdjustWindowRectEx), system metrics at
// a DPI, and non-client scaling for the per-monitor v1 awareness of Windows
// 10 before 1703. The program imports none of these.
#pragma once

#include <windows.h>

namespace win32::dpi {

// The messages, defined here since the Windows 7 headers in use lack them.
inline constexpr UINT kWmDpiChanged = 0x02E0;
inline constexpr UINT kWmGetDpiScaledSize = 0x02E4;

int systemDpi();
int forWindow(HWND window);
// Outer rectangle of a window whose client area is `client`, at `dpi`.
RECT windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi);
int systemMetric(int index, int dpi);
// From WM_NCCREATE: lets Windows scale the title bar where it would not.
void enableNonClientScaling(HWND window);

} // namespace win32::dpi
