// How score-query.exe shows its windows to another program: the window
// classes of both forms and the control ids, 1000 + the control's place in
// tab order (tests/support/Design.h), the panel's label 2000. What the
// windows must hold is the design's.
#pragma once

#include "tests/support/Design.h"

#include <string>
#include <string_view>

namespace driver {

namespace design = testsupport::design;

inline constexpr std::wstring_view kForm1Class = L"ScoreQueryForm1";
inline constexpr std::wstring_view kForm2Class = L"ScoreQueryForm2";
inline constexpr int kFirstControlId = 1000;
inline constexpr int kForm2LabelId = 2000;

// The design's texts as Windows takes them, and back: wchar_t is UTF-16
// there. Copies, since the two character types may not alias.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring wideOf(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}
inline std::u16string utf16Of(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace driver
