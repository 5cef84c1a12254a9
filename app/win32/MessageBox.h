// The form's message boxes: MessageBoxW owned by Form1, modal to the
// application, OK only, no icon. The OK button reads "确定" whatever
// language Windows shows its own buttons in.
#pragma once

#include <windows.h>

#include <string_view>

namespace win32 {

void showMessage(HWND owner, std::u16string_view caption, std::u16string_view prompt);

} // namespace win32
