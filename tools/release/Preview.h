// What the release window shows of a roster file before anything is made:
// its sheets, the columns the header names (header text and column
// letter), the first rows with the ID-card numbers masked, the number of
// candidates and the intake's findings, read and checked exactly as the
// release reads and checks it. Toolkit-free.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <cstddef>
#include <string>
#include <vector>

namespace roster::release {

inline constexpr std::size_t kPreviewRows = 5;

struct PreviewRow
{
    int line = 0;
    std::string idCard; // masked
    std::string ticket;
    std::string name;
    std::string score;
};

struct Preview
{
    // Why the file could not be read at all (no such file, a folder); empty
    // when it was read, whatever its findings.
    std::string problem;
    bool spreadsheet = false;
    std::string sheet;               // .xlsx: the sheet read
    std::vector<std::string> sheets; // .xlsx: all of them, in workbook order
    std::vector<HeaderColumn> columns;
    std::vector<PreviewRow> rows; // the first kPreviewRows records
    std::size_t records = 0;
    int errors = 0;
    int warnings = 0;
    std::vector<Finding> findings;
    int unlisted = 0; // findings beyond the listed ones
};

// The file at `path` (UTF-8), its kind told by its bytes, read with
// `options` (the sheet among them; empty: the first).
Preview previewFile(const std::string &path, const IntakeOptions &options);

// "身份证号：B 列（身份证号码）、准考证号：C 列、…", or why there are none.
std::string columnsText(const Preview &preview);
// "1277 名考生", or "1277 条记录，3 个错误，1 个警告：改正错误后才能制作", or
// the reason the file cannot be read.
std::string countText(const Preview &preview);

// Where a finding is, as a person reads it: "第 5 行 D5" in a workbook,
// "第 5 行第 3 个字符" in a CSV, "整个文件" for the file as a whole.
std::string findingPosition(const Finding &finding, bool spreadsheet);

} // namespace roster::release
