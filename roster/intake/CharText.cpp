#include "roster/intake/CharText.h"

#include "roster/intake/CsvReader.h"

namespace roster {

bool CodePoints::next(char32_t *c)
{
    if (m_pos >= m_text.size())
        return false;
    const QChar u = m_text[m_pos++];
    if (u.isHighSurrogate() && m_pos < m_text.size() && m_text[m_pos].isLowSurrogate())
        *c = QChar::surrogateToUcs4(u, m_text[m_pos++]);
    else
        *c = u.unicode();
    return true;
}

int characterCount(QStringView text)
{
    int n = 0;
    CodePoints it(text);
    char32_t c = 0;
    while (it.next(&c))
        ++n;
    return n;
}

char32_t lastCodePoint(QStringView text)
{
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

QString codeText(char32_t c)
{
    return QStringLiteral("U+%1").arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}

// Not QString::fromUcs4: its UTF-32 decoder drops U+FEFF as a byte order
// mark, and a masked value would lose a character.
QString fromCodePoint(char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));
}

QString charText(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || csv::isWhiteSpace(c) || (c >= 0xD800 && c < 0xE000))
        return QStringLiteral("（%1）").arg(codeText(c));
    return QStringLiteral("「%1」").arg(fromCodePoint(c));
}

} // namespace roster
