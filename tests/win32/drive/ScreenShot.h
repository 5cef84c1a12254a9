// The screen's pixels as any program reads them (the screen DC), for the
// checks of what a candidate sees and for the README's pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows top down

    bool empty() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }

    // A part of the screen; empty if it could not be read.
    static Image grab(const RECT &area);
    static Image grabScreen();

    bool savePng(const std::wstring &path) const;
};

// How many pixels are clearly red (the heading, the asterisks).
int redPixels(const Image &image);

// Rows holding ink (any pixel darker than the background or red), grouped
// into runs of rows; each run is a line of text. Runs closer than minGap
// rows count as one.
struct Band
{
    int top, bottom; // rows, inclusive
    int left, right; // columns of the ink, inclusive
};
std::vector<Band> inkBands(const Image &image, int minGap);

} // namespace driver
