// The one place where the designed geometry, given in twips (1/1440 inch),
// becomes Qt's device-independent pixels: 15 twips to a pixel, as at 96 dpi.
// Values stay floating point until the toolkit takes them; font sizes in
// points go through the same ratio so text and boxes scale together.
#pragma once

#include "app/form/Layout.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace app::twips {

inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kPerPixel = form::kTwipsPerInch / kPixelsPerInch;

constexpr double toPixels(double twips)
{
    return twips / kPerPixel;
}
constexpr double fromPixels(double pixels)
{
    return pixels * kPerPixel;
}

inline QRectF toPixels(const form::Place &p)
{
    return {toPixels(p.left), toPixels(p.top), toPixels(p.width), toPixels(p.height)};
}

// Where the toolkit needs whole pixels; designed places are whole already.
inline QRect toPixelRect(const form::Place &p)
{
    return toPixels(p).toRect();
}

// Font sizes: 18 pt is 24 px, 14.25 pt 19 px, 12 pt 16 px.
constexpr double pointsToPixels(double points)
{
    return toPixels(form::pointsToTwips(points));
}

} // namespace app::twips
