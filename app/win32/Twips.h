// The one place where the designed twips (1/1440 inch) and points become
// pixels of a window at its DPI, and back: 15 twips to a pixel at 96 dpi,
// 10 at 144. Values stay floating point until Windows takes them; whole
// pixels are rounded to the nearest, edges rather than sizes, so that
// controls that touch in the design still touch.
#pragma once

#include "app/form/Layout.h"

#include <windows.h>

#include <cmath>

namespace win32::twips {

inline constexpr int kDefaultDpi = 96;

constexpr double toPixels(double twips, int dpi)
{
    return twips * dpi / form::kTwipsPerInch;
}
constexpr double fromPixels(double pixels, int dpi)
{
    return pixels * form::kTwipsPerInch / dpi;
}
inline int toWholePixels(double twips, int dpi)
{
    return int(std::lround(toPixels(twips, dpi)));
}

inline RECT toPixelRect(const form::Place &p, int dpi)
{
    return {toWholePixels(p.left, dpi), toWholePixels(p.top, dpi),
            toWholePixels(double(p.left) + p.width, dpi),
            toWholePixels(double(p.top) + p.height, dpi)};
}

// Form1's client area in pixels: 606 x 335 at 96 dpi, 909 x 503 at 144.
inline SIZE form1ClientSize(int dpi)
{
    return {toWholePixels(form::kForm1ClientWidth, dpi),
            toWholePixels(form::kForm1ClientHeight, dpi)};
}

// LOGFONT height: negative, the character height without internal leading.
// Halves round down: 14.25 pt at 144 dpi is 28.5 px, and at 29 the credit
// line's twenty characters no longer fit the box they fill at 96 dpi.
inline int fontHeight(double points, int dpi)
{
    return -int(std::ceil(toPixels(form::pointsToTwips(points), dpi) - 0.5));
}

} // namespace win32::twips
