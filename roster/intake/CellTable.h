// The roster file as one table of cells, whichever kind it is: a CSV export
// (every cell Text, placed by line and character column) or an .xlsx sheet
// (typed cells, placed by row number and column). The intake checks this
// table, so a rule is written once for both kinds; what only a typed cell can
// tell (a number where a text belongs, a date, a formula with no result) is
// in TypedCells.h.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace roster::table {

enum class CellType : std::uint8_t { Text, Number, Boolean, Date, Error, NoResult };

struct Cell
{
    // Text: as stored. Number: the stored value to 15 significant digits,
    // as the spreadsheet computes with it, in plain decimals ("45.5",
    // "340828199208151000"). Boolean: "TRUE" or "FALSE". Date: the stored
    // serial or ISO text. Error: "#N/A" and the like. NoResult: empty.
    std::u16string text;
    CellType type = CellType::Text;
    int line = 0;   // CSV: the line the cell starts on; .xlsx: the row number
    int column = 0; // CSV: character column; .xlsx: column number (A is 1)
    // A Number shown rounded to this many decimals by its format; -1 when
    // it shows the value as stored.
    int shownDecimals = -1;
};

struct Row
{
    int line = 0;
    bool hidden = false;
    // CSV: the cells as split. .xlsx: every column from A to the row's
    // last cell, an absent cell as an empty Text.
    std::vector<Cell> cells;
};

struct Table
{
    bool spreadsheet = false;
    std::vector<Row> rows; // rows with at least one cell, in file order
    std::vector<int> hiddenColumns;
    // CSV: "UTF-8", "UTF-8 (BOM)" or "GB18030", and where UTF-8 broke if it
    // was read as GB18030 after all. .xlsx: the sheet read and the others.
    std::string encoding;
    std::string utf8Note;
    std::string sheet;
    std::vector<std::string> otherSheets;
    std::vector<std::string> sheets; // all of them, in workbook order
    // A file that could not be read, or stopped being readable (broken
    // quoting): the rows before it are kept.
    std::vector<Finding> failures;
};

// A file that cannot be read gives a table with no rows and a failure.
Table readCsv(std::string_view bytes);
Table readXlsx(std::string_view bytes, const std::string &sheetName);

// The stored text of a number cell ("4.55E1", "78.499999999999986") as the
// spreadsheet computes with it, 15 significant digits in plain decimals
// ("45.5", "78.5"); empty if it is no number.
std::u16string numberText(std::string_view stored);

// `plain` (digits, one optional point) rounded half away from zero to
// `decimals` places, as a number format shows it.
std::u16string roundedText(std::u16string_view plain, int decimals);

// "D5" for line 5, column 4.
std::string cellName(int line, int column);
std::string columnName(int column);

} // namespace roster::table
