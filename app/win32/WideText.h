// The form's UTF-16 texts (char16_t) as the wide strings the W functions
// take (wchar_t, also UTF-16 on Windows), and back. Copies, not casts: the
// two character types may not alias.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is UTF-16");

inline std::wstring toWide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::u16string fromWide(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace win32
