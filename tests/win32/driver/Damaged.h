// The programs whose payload is missing or damaged, each started as a
// candidate starts it: it must show one message box, captioned with Form1's
// caption and saying the program file is damaged, and no Form1; once the box
// is closed it must end with exit status 1.
#pragma once

#include "tests/win32/drive/Report.h"

#include <string>

namespace driver {

// `table` (UTF-8, one NAME=EXE line per case) names the programs.
void damagedRun(Report &r, const std::wstring &table);

} // namespace driver
