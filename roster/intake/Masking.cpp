#include "roster/intake/Masking.h"

#include "roster/intake/CharText.h"

namespace roster {

namespace {

// Keeps `head` leading and `tail` trailing characters when at least
// `minHidden` stay hidden; shorter texts keep a third and a quarter, so no
// text of one character or more is ever shown whole.
QString maskMiddle(QStringView value, int head, int tail, int minHidden)
{
    const int n = characterCount(value);
    if (n - head - tail < minHidden) {
        head = n / 3;
        tail = n / 4;
    }
    QString out;
    out.reserve(value.size());
    CodePoints it(value);
    char32_t c = 0;
    for (int i = 0; it.next(&c); ++i) {
        if (i < head || i >= n - tail)
            out.append(fromCodePoint(c));
        else
            out.append(u'*');
    }
    return out;
}

} // namespace

QString maskIdCard(QStringView value)
{
    return maskMiddle(value, 6, 4, 5);
}

QString maskTicket(QStringView value)
{
    return maskMiddle(value, 6, 2, 3);
}

QString maskName(QStringView value)
{
    const int n = characterCount(value);
    if (n <= 1)
        return QString(n, u'*');
    char32_t first = 0;
    CodePoints(value).next(&first);
    return fromCodePoint(first) + QString(n - 1, u'*');
}

} // namespace roster
