// One candidate as read from the office's CSV export, before sealing. Lives
// only in the build-time tools and the tests; the program never holds it.
// Texts are UTF-16 code units, as the runtime core speaks them.
#pragma once

#include <string>

namespace roster {

struct RosterRecord
{
    std::u16string idCard; // 身份证号
    std::u16string ticket; // 准考证号
    std::u16string name;   // 姓名
    std::u16string score;  // 成绩, a text exactly as exported
    int line = 0;          // line of the CSV file the record starts on, 0 if not from a file
};

} // namespace roster
