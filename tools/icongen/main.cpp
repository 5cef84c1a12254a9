// icongen <out.ico> [--png <out.png>]
//
// Draws the 48x48 two-colour icon and writes it as a single-image 8-bit ICO,
// optionally also as a PNG of the same pixels. Both files are encoded in memory
// and replaced atomically, so a failed run leaves no half-written output.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kSize = 48;
constexpr int kPaletteSize = 256;
constexpr std::uint8_t kRed = 1;
constexpr std::uint8_t kYellow = 2;

// Palette indices, row-major from the top row.
using Picture = std::array<std::array<std::uint8_t, kSize>, kSize>;

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool insideRoundedSquare(double x, double y, double lo, double hi, double radius)
{
    if (x < lo || x > hi || y < lo || y > hi)
        return false;
    // Only the corners need the circle test; clamp to the inner rectangle.
    const double cx = std::fmax(lo + radius, std::fmin(hi - radius, x));
    const double cy = std::fmax(lo + radius, std::fmin(hi - radius, y));
    return std::hypot(x - cx, y - cy) <= radius;
}

// A yellow magnifier with a tick in its lens on a red rounded square. With
// only two colours there is no anti-aliasing, so every shape is tested at the
// pixel centre and kept thick enough to read at 48 px.
Picture drawIcon()
{
    Picture picture{};
    constexpr double lensX = 19.5, lensY = 19.5, lensOuter = 13.0, lensInner = 9.0;
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const double x = col + 0.5;
            const double y = row + 0.5;
            bool yellow = !insideRoundedSquare(x, y, 2.0, 46.0, 9.0);
            const double lens = std::hypot(x - lensX, y - lensY);
            if (lens >= lensInner && lens < lensOuter)
                yellow = true;
            if (distanceToSegment(x, y, 29.0, 29.0, 37.5, 37.5) <= 3.6)
                yellow = true;
            if (distanceToSegment(x, y, 14.5, 19.5, 18.0, 23.0) <= 1.5 ||
                distanceToSegment(x, y, 18.0, 23.0, 24.5, 15.5) <= 1.5)
                yellow = true;
            picture[row][col] = yellow ? kYellow : kRed;
        }
    }
    return picture;
}

std::array<std::uint32_t, kPaletteSize> palette()
{
    std::array<std::uint32_t, kPaletteSize> colours{}; // unused entries stay black
    colours[kRed] = 0xFF0000;
    colours[kYellow] = 0xFFFF00;
    return colours;
}

void put16(QByteArray &out, std::uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

QByteArray encodeIco(const Picture &picture)
{
    constexpr std::uint32_t headerBytes = 40;
    constexpr std::uint32_t paletteBytes = kPaletteSize * 4;
    constexpr std::uint32_t pixelBytes = kSize * kSize;           // rows of 48 are 4-byte aligned
    constexpr std::uint32_t maskRowBytes = (kSize + 31) / 32 * 4; // 1 bit per pixel, 32-bit padded
    constexpr std::uint32_t maskBytes = maskRowBytes * kSize;
    constexpr std::uint32_t imageBytes = headerBytes + paletteBytes + pixelBytes + maskBytes;
    constexpr std::uint32_t imageOffset = 6 + 16;

    QByteArray out;
    out.reserve(imageOffset + imageBytes);
    // ICONDIR
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    // ICONDIRENTRY; a colour count of 0 means 256
    out.append(char(kSize));
    out.append(char(kSize));
    out.append(char(0));
    out.append(char(0));
    put16(out, 1);
    put16(out, 8);
    put32(out, imageBytes);
    put32(out, imageOffset);
    // BITMAPINFOHEADER; the height covers the colour image and the mask
    put32(out, headerBytes);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, pixelBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, kPaletteSize);
    put32(out, 0);
    for (const std::uint32_t rgb : palette()) {
        out.append(char(rgb & 0xFF));
        out.append(char((rgb >> 8) & 0xFF));
        out.append(char((rgb >> 16) & 0xFF));
        out.append(char(0));
    }
    for (int row = kSize - 1; row >= 0; --row) // bitmaps are stored bottom-up
        for (const std::uint8_t index : picture[row])
            out.append(char(index));
    out.append(QByteArray(maskBytes, '\0')); // all clear: every pixel opaque
    return out;
}

QByteArray encodePng(const Picture &picture)
{
    const auto colours = palette();
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
            image.setPixel(col, row, 0xFF000000u | colours[picture[row][col]]);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return out;
}

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        std::fprintf(stderr, "icongen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: icongen <out.ico> [--png <out.png>]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QString icoPath;
    QString pngPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png") {
            if (++i >= argc || !pngPath.isEmpty())
                return usage();
            pngPath = QString::fromLocal8Bit(argv[i]);
        } else if (arg.starts_with("-") || !icoPath.isEmpty()) {
            return usage();
        } else {
            icoPath = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (icoPath.isEmpty())
        return usage();

    const Picture picture = drawIcon();
    const QByteArray ico = encodeIco(picture);
    QByteArray png;
    if (!pngPath.isEmpty()) {
        png = encodePng(picture);
        if (png.isEmpty()) {
            std::fprintf(stderr, "icongen: cannot encode PNG\n");
            return 1;
        }
    }

    if (!writeAtomically(icoPath, ico))
        return 1;
    if (!pngPath.isEmpty() && !writeAtomically(pngPath, png)) {
        // Drop the ICO too so the build sees the step as not done and reruns it.
        QFile::remove(icoPath);
        return 1;
    }
    return 0;
}
