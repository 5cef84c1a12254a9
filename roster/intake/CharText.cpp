#include "roster/intake/CharText.h"

#include "roster/intake/CsvReader.h"
#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"

#include <unictype.h>

namespace roster {

bool CodePoints::next(char32_t *c)
{
    if (m_pos >= m_text.size())
        return false;
    const char16_t u = m_text[m_pos++];
    if (utf::isHighSurrogate(u) && m_pos < m_text.size() && utf::isLowSurrogate(m_text[m_pos]))
        *c = utf::fromSurrogates(u, m_text[m_pos++]);
    else
        *c = u;
    return true;
}

int characterCount(std::u16string_view text)
{
    int n = 0;
    CodePoints it(text);
    char32_t c = 0;
    while (it.next(&c))
        ++n;
    return n;
}

char32_t lastCodePoint(std::u16string_view text)
{
    const std::size_t n = text.size();
    if (n >= 2 && utf::isLowSurrogate(text[n - 1]) && utf::isHighSurrogate(text[n - 2]))
        return utf::fromSurrogates(text[n - 2], text[n - 1]);
    return text[n - 1];
}

std::string codeText(char32_t c)
{
    return "U+" + upperHex(c, 4);
}

std::string charText(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || csv::isWhiteSpace(c) || (c >= 0xD800 && c < 0xE000))
        return "（" + codeText(c) + "）";
    std::string out = "「";
    utf::appendUtf8(out, c);
    return out + "」";
}

bool isLetter(char32_t c)
{
    return uc_is_general_category(c, UC_CATEGORY_L);
}

bool isNumberPunctuationOrSymbol(char32_t c)
{
    static const uc_general_category_t kNever = uc_general_category_or(
        uc_general_category_or(uc_general_category_or(UC_CATEGORY_Nd, UC_CATEGORY_No),
                               uc_general_category_or(UC_CATEGORY_Cc, UC_CATEGORY_Cf)),
        uc_general_category_or(UC_CATEGORY_Cs,
                               uc_general_category_or(UC_CATEGORY_P, UC_CATEGORY_S)));
    return uc_is_general_category(c, kNever);
}

} // namespace roster
