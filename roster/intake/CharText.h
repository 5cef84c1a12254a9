// The characters of a cell as the intake counts and names them. A cell is
// walked code point by code point, a stray surrogate taken as one character;
// a character in a message is 「itself」 when it is visible, its code and
// Chinese name, U+200E（从左到右标记）, when it is not (a control character,
// white space, a format character such as a direction mark or soft hyphen,
// a lone surrogate), so a finding never prints something the reader cannot
// see. The names live here alone.
#pragma once

#include <string>
#include <string_view>

namespace roster {

// Cells come from the decoders as well-formed UTF-16; a stray surrogate is
// still taken as one character rather than trusted.
class CodePoints
{
public:
    explicit CodePoints(std::u16string_view text)
        : m_text(text)
    {}
    bool next(char32_t *c);

private:
    std::u16string_view m_text;
    std::size_t m_pos = 0;
};

// Characters as CodePoints steps over them, so an unpaired low surrogate is
// one here too and a mask cannot leave it out of the masked middle.
int characterCount(std::u16string_view text);
// The last character of a non-empty text.
char32_t lastCodePoint(std::u16string_view text);

// "U+3000", at least four hex digits.
std::string codeText(char32_t c);
// A character a reader cannot see in a message: control characters, white
// space, format characters (Unicode's Cf) and lone surrogates.
bool isInvisible(char32_t c);
// The Chinese name of an invisible character ("零宽空格"), that of its kind
// ("格式字符") when it has none of its own; empty for a visible one.
std::string invisibleName(char32_t c);
// The character in a message, UTF-8: 「A」, or U+200B（零宽空格）.
std::string charText(char32_t c);

// Unicode's general categories as the name checks ask them (Unicode 14.0,
// from libunistring).
// Letters (L*).
bool isLetter(char32_t c);
// Digits and other numbers, controls, format characters, surrogates,
// punctuation and symbols: never part of a name in any spelling.
bool isNumberPunctuationOrSymbol(char32_t c);

} // namespace roster
