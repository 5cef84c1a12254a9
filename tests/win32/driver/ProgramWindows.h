// How score-query.exe shows its windows to another program: the window
// classes of both forms and the control ids, 1000 + the control's place in
// tab order (tests/support/Design.h), the panel's label 2000. What the
// windows must hold is the design's.
#pragma once

#include "tests/support/Design.h"

#include <string_view>

namespace driver {

namespace design = testsupport::design;

inline constexpr std::wstring_view kForm1Class = L"ScoreQueryForm1";
inline constexpr std::wstring_view kForm2Class = L"ScoreQueryForm2";
inline constexpr int kFirstControlId = 1000;
inline constexpr int kForm2LabelId = 2000;

// The design's texts as Windows takes them, and back: wchar_t is UTF-16 there.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring_view wideView(std::u16string_view text)
{
    return {reinterpret_cast<const wchar_t *>(text.data()), text.size()};
}
inline std::u16string_view utf16View(std::wstring_view text)
{
    return {reinterpret_cast<const char16_t *>(text.data()), text.size()};
}

} // namespace driver
