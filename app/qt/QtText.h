// QString and the form's UTF-16 texts hold the same code units; these
// convert without decoding anything.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace app {

inline QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline std::u16string toUtf16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace app
