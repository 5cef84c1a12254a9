#include "roster/intake/CharText.h"

#include "roster/intake/CsvReader.h"
#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"

#include <unictype.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace roster {

namespace {

struct CharName
{
    char32_t code;
    std::string_view name;
};

// Those a clerk meets in a list copied from a web page, a chat or a word
// processor, in code order; any other invisible character is named by its
// kind.
constexpr std::array kInvisibleNames{
    CharName{0x0000, "空字符"},
    CharName{0x0009, "制表符"},
    CharName{0x000A, "换行符"},
    CharName{0x000B, "垂直制表符"},
    CharName{0x000C, "换页符"},
    CharName{0x000D, "回车符"},
    CharName{0x0020, "空格"},
    CharName{0x0085, "下一行符"},
    CharName{0x00A0, "不换行空格"},
    CharName{0x00AD, "软连字符"},
    CharName{0x061C, "阿拉伯字母标记"},
    CharName{0x1680, "欧甘空格"},
    CharName{0x180E, "蒙古文元音分隔符"},
    CharName{0x2000, "短空格"},
    CharName{0x2001, "长空格"},
    CharName{0x2002, "短空格"},
    CharName{0x2003, "长空格"},
    CharName{0x2004, "三分之一长空格"},
    CharName{0x2005, "四分之一长空格"},
    CharName{0x2006, "六分之一长空格"},
    CharName{0x2007, "数字空格"},
    CharName{0x2008, "标点空格"},
    CharName{0x2009, "窄空格"},
    CharName{0x200A, "极窄空格"},
    CharName{0x200B, "零宽空格"},
    CharName{0x200C, "零宽不连字"},
    CharName{0x200D, "零宽连字"},
    CharName{0x200E, "从左到右标记"},
    CharName{0x200F, "从右到左标记"},
    CharName{0x2028, "行分隔符"},
    CharName{0x2029, "段分隔符"},
    CharName{0x202A, "从左到右嵌入"},
    CharName{0x202B, "从右到左嵌入"},
    CharName{0x202C, "方向格式结束"},
    CharName{0x202D, "从左到右强制"},
    CharName{0x202E, "从右到左强制"},
    CharName{0x202F, "窄不换行空格"},
    CharName{0x205F, "中等数学空格"},
    CharName{0x2060, "零宽词连接符"},
    CharName{0x2066, "从左到右隔离"},
    CharName{0x2067, "从右到左隔离"},
    CharName{0x2068, "首强字符隔离"},
    CharName{0x2069, "方向隔离结束"},
    CharName{0x3000, "全角空格"},
    CharName{0xFEFF, "零宽不换行空格"},
};

static_assert(std::is_sorted(kInvisibleNames.begin(), kInvisibleNames.end(),
                             [](const CharName &a, const CharName &b) { return a.code < b.code; }));

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c < 0xE000;
}

} // namespace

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

bool isInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || csv::isWhiteSpace(c) || isSurrogate(c) ||
           uc_is_general_category(c, UC_CATEGORY_Cf);
}

std::string invisibleName(char32_t c)
{
    if (!isInvisible(c))
        return {};
    const auto it =
        std::lower_bound(kInvisibleNames.begin(), kInvisibleNames.end(), c,
                         [](const CharName &n, char32_t code) { return n.code < code; });
    if (it != kInvisibleNames.end() && it->code == c)
        return std::string(it->name);
    if (isSurrogate(c))
        return "不成对的代理项";
    if (csv::isWhiteSpace(c))
        return "空白字符";
    return uc_is_general_category(c, UC_CATEGORY_Cf) ? "格式字符" : "控制字符";
}

std::string charText(char32_t c)
{
    if (isInvisible(c))
        return codeText(c) + "（" + invisibleName(c) + "）";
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
