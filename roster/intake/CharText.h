// One character as the intake's messages name it: 「itself」 when it is
// visible, （U+XXXX） when it is a control character, white space or a lone
// surrogate, so a finding never prints something the reader cannot see.
#pragma once

#include <QString>

namespace roster {

// "U+3000", at least four hex digits.
QString codeText(char32_t c);
// The character as text; U+FEFF and lone surrogates kept as they are.
QString fromCodePoint(char32_t c);
QString charText(char32_t c);

} // namespace roster
