/*
 * Turns text and bytes into pieces ready to write into the page: UTF-16 becomes UTF-8, markup
 * characters become character references, and bytes become base64 through libsodium. The UTF-16
 * form of html converts first and escapes after; that works because the bytes of a multi-byte
 * UTF-8 character are all 0x80 or above and match no markup character.
 */
#include "image/page/PageMarkup.h"

#include <sodium.h>

namespace image::page {

std::string utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only with a low one right after it, and the ++i consumes that
        // second unit: D83D DE00 gives 0x10000 + 0xf400 + 0x200 = U+1F600.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::string html(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string html(std::u16string_view text)
{
    return html(utf8(text));
}

std::string base64(std::span<const unsigned char> bytes)
{
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // The encoded length includes the terminating NUL, so it is at least 1 even for empty input;
    // 32 bytes give 45 here and 44 after the resize.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

} // namespace image::page
