/*
 * Converts between UTF-8 and UTF-16 by way of code points. Reading goes through sequenceLength,
 * which accepts or refuses a whole sequence before fromUtf8 takes its bits apart. Writing goes
 * through appendUtf8, to which toUtf8 hands one joined pair or single unit at a time. No function
 * reports an error: bad input turns into a replacement character and the conversion goes on.
 */
#include "roster/intake/Utf.h"

namespace roster::utf {

std::size_t sequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    // Bounds for the second byte. Narrowing them for four lead bytes is enough to refuse overlong
    // forms, surrogates and values past the end: E0 80 80 fails because 80 is below A0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c == 0xE0) {
        length = 3;
        low = 0xA0; // shorter forms are overlong
    } else if (c == 0xED) {
        length = 3;
        high = 0x9F; // U+D800..DFFF are surrogates
    } else if (c >= 0xE1 && c <= 0xEF) {
        length = 3;
    } else if (c == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        length = 4;
    } else if (c == 0xF4) {
        length = 4;
        high = 0x8F; // nothing past U+10FFFF
    } else {
        // Continuation bytes, C0, C1 and F5 to FF start no sequence.
        return 0;
    }
    // Has to precede the reads below, which index up to length - 1.
    if (bytes.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

std::u16string fromUtf8(std::string_view utf8)
{
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(utf8.substr(i));
        if (length == 0) {
            out.push_back(u'\uFFFD');
            // Moves on one byte only, so a sound character right after a bad byte is still read. A
            // cut E4 B8 gives two U+FFFD.
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for length 3 the mask is 0F, so E4 B8 AD builds
        // 4, 138, then U+4E2D.
        char32_t code = c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (code >= 0x10000) {
            // U+1F600 less 10000 is F600; its upper ten bits give D83D and its lower ten DE00.
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += length;
    }
    return out;
}

// Expects at most U+10FFFF, which a surrogate pair from toUtf8 cannot exceed.
void appendUtf8(std::string &out, char32_t c)
{
    // Done before the length is chosen, so the '?' is written as one byte.
    if (c >= 0xD800 && c < 0xE000)
        c = '?';
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string out;
    // A single unit needs at most three bytes and a pair four, so the string does not grow again.
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            appendUtf8(out, fromSurrogates(u, utf16[i + 1]));
            ++i;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string wellFormed(std::string_view utf8)
{
    return toUtf8(fromUtf8(utf8));
}

std::u16string fromCodePoint(char32_t c)
{
    if (c >= 0x10000) {
        return {char16_t(0xD800 + ((c - 0x10000) >> 10)),
                char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    }
    // The parentheses matter: braces would make a string of two units, U+0001 and c.
    return std::u16string(1, char16_t(c));
}

} // namespace roster::utf
