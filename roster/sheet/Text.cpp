/*
 * Measures, decodes and shortens UTF-8 strings for the workbook reader. The functions share no
 * state and work byte by byte, telling a character's start from its continuation bytes by the top
 * two bits. Unescaping finds an escape, joins surrogate halves and writes the result back as
 * UTF-8.
 */
#include "roster/sheet/Text.h"

namespace roster::sheet::text {

std::size_t utf16Length(std::string_view s)
{
    std::size_t units = 0;
    for (unsigned char c : s) {
        // Continuation bytes add nothing; a four-byte lead stands for a
        // surrogate pair.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The unit of an escape "_xHHHH_" at `at`, or -1.
int escapeAt(std::string_view s, std::size_t at)
{
    // The length test comes first: the caller may pass an `at` equal to the size after a final
    // escape.
    if (at + 7 > s.size() || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_')
        return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string unescapeXString(std::string_view s)
{
    if (s.find("_x") == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const int unit = escapeAt(s, i);
        if (unit < 0) {
            out += s[i++];
            continue;
        }
        // The scan resumes after the whole escape, so decoded output is never decoded again:
        // "_x005F_x0041_" gives "_" and then the literal "x0041_".
        i += 7;
        char32_t c = char32_t(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escapeAt(s, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                i += 7;
            } else {
                // Only the high half is consumed here; an escape that follows is decoded on its
                // own in the next round.
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t mib = std::uint64_t(1) << 20;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " 字节";
}

std::string shown(std::string_view s)
{
    constexpr std::size_t kShownBytes = 40;
    if (s.size() <= kShownBytes)
        return std::string(s);
    // s[end] is the first byte dropped. With three-byte characters byte 40 is a continuation byte,
    // so the cut moves back to 39 and keeps 13 whole characters.
    std::size_t end = kShownBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return std::string(s.substr(0, end)) + "…";
}

std::string quoted(std::string_view name)
{
    return "「" + std::string(name) + "」";
}

std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

} // namespace roster::sheet::text
