// One candidate as read from the office's CSV export, before sealing. Lives
// only in the build-time tools and the tests; the program never holds it.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace roster {

struct RosterRecord
{
    QString idCard; // 身份证号
    QString ticket; // 准考证号
    QString name;   // 姓名
    QString score;  // 成绩, a text exactly as exported
    int line = 0;   // line of the CSV file the record starts on, 0 if not from a file
};

// The runtime core speaks UTF-16 code units; QString holds exactly those.
inline std::u16string_view utf16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}
inline QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace roster
