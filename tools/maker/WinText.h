// The release library's UTF-8 texts as the wide strings of the W functions,
// and back; and a window's text, the clipboard, a wide path as UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace maker {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

std::wstring windowText(HWND window);
// True when the clipboard took it.
bool copyToClipboard(HWND owner, std::wstring_view text);
// This program's folder, as UTF-8 and without a trailing separator.
std::string programFolder();

} // namespace maker
