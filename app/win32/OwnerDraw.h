// The two captions that a plain control lays out wrongly, drawn here from
// WM_DRAWITEM; the controls' window texts stay the full captions, for screen
// readers and for anything reading them with WM_GETTEXT.
//  - Label5, the heading: Windows' own wrapping may break the first line
//    inside "教师"; it is drawn as its two designed lines, the second at the
//    left as the wrap inside the run of spaces leaves it.
//  - Command4, "软件使用说明": BS_MULTILINE does not break Chinese text at
//    every character; it is drawn one character to a line, centred, on the
//    push button's themed (or classic) face.
#pragma once

#include <windows.h>

#include <string_view>

namespace win32::ownerdraw {

void drawHeading(const DRAWITEMSTRUCT &item, HFONT font, COLORREF colour, HBRUSH background);
// One character of `caption` per line, centred. `hot`: the mouse is over the
// button (owner-drawn buttons are not told).
void drawStackedCaption(const DRAWITEMSTRUCT &item, std::u16string_view caption, HFONT font,
                        bool hot);

} // namespace win32::ownerdraw
