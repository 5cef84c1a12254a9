// UTF-8 and UTF-16 as the intake and the roster tools meet them: record
// values are UTF-16 (the runtime core's units), messages, file names and the
// office's texts UTF-8. What is not well-formed is replaced, never passed on:
// a message then always prints.
#pragma once

#include <string>
#include <string_view>

namespace roster::utf {

// The length of the well-formed UTF-8 sequence `bytes` starts with (1 to
// 4), or 0 if it starts with none: overlong forms, surrogates, values past
// U+10FFFF and cut sequences are ill-formed.
std::size_t sequenceLength(std::string_view bytes);

// UTF-16 of UTF-8 text. Each byte that starts no well-formed sequence (an
// overlong form, a surrogate, a value past U+10FFFF or a cut sequence)
// becomes one U+FFFD; a leading byte-order mark is dropped.
std::u16string fromUtf8(std::string_view utf8);

// UTF-8 of UTF-16 text; an unpaired surrogate becomes '?'.
std::string toUtf8(std::u16string_view utf16);

// `utf8` as fromUtf8 reads it, written back as UTF-8.
std::string wellFormed(std::string_view utf8);

// The code point's UTF-8 appended to `out` (a surrogate code point as '?').
void appendUtf8(std::string &out, char32_t c);

// The code point as UTF-16; a lone surrogate code point stays one unit.
std::u16string fromCodePoint(char32_t c);

inline bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u < 0xDC00;
}
inline bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u < 0xE000;
}
inline char32_t fromSurrogates(char16_t high, char16_t low)
{
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

} // namespace roster::utf
