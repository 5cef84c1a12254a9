// The characters of a cell as the intake counts and names them. A cell is
// walked code point by code point, a stray surrogate taken as one character;
// a character in a message is 「itself」 when it is visible, （U+XXXX） when it
// is a control character, white space or a lone surrogate, so a finding never
// prints something the reader cannot see.
#pragma once

#include <QString>
#include <QStringView>

namespace roster {

// Cells come from the decoders as well-formed UTF-16; a stray surrogate is
// still taken as one character rather than trusted.
class CodePoints
{
public:
    explicit CodePoints(QStringView text)
        : m_text(text)
    {}
    bool next(char32_t *c);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Characters as CodePoints steps over them, so an unpaired low surrogate is
// one here too and a mask cannot leave it out of the masked middle.
int characterCount(QStringView text);
// The last character of a non-empty text.
char32_t lastCodePoint(QStringView text);

// "U+3000", at least four hex digits.
QString codeText(char32_t c);
// The character as text; U+FEFF and lone surrogates kept as they are.
QString fromCodePoint(char32_t c);
QString charText(char32_t c);

} // namespace roster
