#include "roster/intake/Masking.h"

#include "roster/intake/CharText.h"
#include "roster/intake/Utf.h"

namespace roster {

namespace {

// Keeps `head` leading and `tail` trailing characters when at least
// `minHidden` stay hidden; shorter texts keep a third and a quarter, so no
// text of one character or more is ever shown whole.
std::u16string maskMiddle(std::u16string_view value, int head, int tail, int minHidden)
{
    const int n = characterCount(value);
    if (n - head - tail < minHidden) {
        head = n / 3;
        tail = n / 4;
    }
    std::u16string out;
    out.reserve(value.size());
    CodePoints it(value);
    char32_t c = 0;
    for (int i = 0; it.next(&c); ++i) {
        if (i < head || i >= n - tail)
            out += utf::fromCodePoint(c);
        else
            out.push_back(u'*');
    }
    return out;
}

} // namespace

std::u16string maskIdCard(std::u16string_view value)
{
    return maskMiddle(value, 6, 4, 5);
}

std::u16string maskTicket(std::u16string_view value)
{
    return maskMiddle(value, 6, 2, 3);
}

std::u16string maskName(std::u16string_view value)
{
    const int n = characterCount(value);
    if (n <= 1)
        return std::u16string(std::size_t(n), u'*');
    char32_t first = 0;
    CodePoints(value).next(&first);
    return utf::fromCodePoint(first) + std::u16string(std::size_t(n - 1), u'*');
}

} // namespace roster
