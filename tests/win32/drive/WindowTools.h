// Another process's windows as the system shows them to any program: found
// by class and thread, read and written with messages that time out, so a
// hung program fails a check instead of hanging the driver.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace driver {

std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view utf8Text);
// A Unix path as Wine sees it on drive Z:; other paths unchanged.
std::wstring windowsPath(std::string_view path);

// A file's bytes; nothing if it cannot be opened.
std::optional<std::string> readFile(const std::wstring &path);

std::wstring className(HWND window);
std::wstring windowText(HWND window);
bool setWindowText(HWND window, std::wstring_view text);

// Visible or not, top-level windows of one thread (or of one process when
// threadId is 0), with the given class if not empty.
std::vector<HWND> topLevelWindows(DWORD processId, DWORD threadId, std::wstring_view windowClass);
std::vector<HWND> childWindows(HWND parent);

// Pixels: outer rectangle on the screen, client size, and a child's place in
// its parent's client area.
RECT outerRect(HWND window);
SIZE clientSize(HWND window);
RECT placeInParent(HWND child);

HWND focusOf(DWORD threadId);
HWND activeOf(DWORD threadId);

// Asks until `done` holds or the time is up; says whether it held.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(5));

// A click as a program's own message loop takes it; posted, since a sent
// one would not come back while the click's modal message box is open.
bool postClick(HWND button);
// Key down and up through the system's input, to the foreground window,
// with a modifier key (VK_MENU, VK_SHIFT) held if one is given.
bool pressKey(WORD virtualKey, WORD modifier = 0);
// A left click through the system's input at a point of the screen, as the
// mouse makes it: the window under it gets it, and activation with it.
bool clickAt(POINT screen);
POINT centreOf(const RECT &r);

std::string describe(const RECT &r);

// Physical pixels for every window of every process, at any DPI; the
// system's DPI (LogPixels) then.
void makeDpiAware();
int systemDpi();

} // namespace driver
