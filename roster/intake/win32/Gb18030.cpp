// GB18030 by Windows' own converter (code page 54936). It refuses a bad
// file without saying where, so the first bad sequence is found by a
// structural scan of GB18030's byte grammar (one byte 00-80; two bytes
// 81-FE, 40-7E or 80-FE; four bytes 81-FE, 30-39, 81-FE, 30-39) and, where
// every sequence has the right shape, by converting them one at a time
// until the converter refuses one: the mapping itself stays Windows'.
#include "roster/intake/CsvReader.h"

#include <windows.h>

#include <climits>

namespace roster::csv {

namespace {

constexpr UINT kGb18030 = 54936;

bool in(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// The length of the well-shaped sequence `bytes` starts with, or 0.
std::size_t sequenceLength(std::string_view bytes)
{
    const auto at = [&](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    if (at(0) <= 0x80)
        return 1;
    if (at(0) == 0xFF || bytes.size() < 2)
        return 0;
    if (in(at(1), 0x40, 0x7E) || in(at(1), 0x80, 0xFE))
        return 2;
    if (in(at(1), 0x30, 0x39) && bytes.size() >= 4 && in(at(2), 0x81, 0xFE) &&
        in(at(3), 0x30, 0x39))
        return 4;
    return 0;
}

// UTF-16 units of `bytes`, or -1 if the converter refuses them.
int convert(std::string_view bytes, wchar_t *out, int room)
{
    if (bytes.empty())
        return 0;
    const int n = MultiByteToWideChar(kGb18030, MB_ERR_INVALID_CHARS, bytes.data(),
                                      int(bytes.size()), out, room);
    return n > 0 ? n : -1;
}

std::size_t firstRefused(std::string_view bytes)
{
    wchar_t units[4];
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = sequenceLength(bytes.substr(i));
        if (length == 0 || convert(bytes.substr(i, length), units, 4) < 0)
            return i;
        i += length;
    }
    return 0; // refused as a whole but not in parts: say the start
}

} // namespace

bool decodeGb18030(std::string_view bytes, std::u16string *text, std::size_t *badOffset)
{
    if (bytes.size() > std::size_t(INT_MAX)) {
        *badOffset = 0;
        return false;
    }
    // One byte never yields more than one UTF-16 unit, and four bytes at
    // most two, so the output fits in as many units as there are bytes.
    std::u16string out(bytes.size(), u'\0');
    const int n = convert(bytes, reinterpret_cast<wchar_t *>(out.data()), int(out.size()));
    if (n < 0) {
        *badOffset = firstRefused(bytes);
        return false;
    }
    out.resize(std::size_t(n));
    *text = std::move(out);
    return true;
}

} // namespace roster::csv
