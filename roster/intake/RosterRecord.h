// One candidate as read from the office's CSV export, before sealing. Lives
// only in the build-time tools and the tests; the program never holds it.
#pragma once

#include <QString>

namespace roster {

struct RosterRecord
{
    QString idCard; // 身份证号
    QString ticket; // 准考证号
    QString name;   // 姓名
    QString score;  // 成绩, a text exactly as exported
    int line = 0;   // line of the CSV file the record starts on, 0 if not from a file
};

} // namespace roster
