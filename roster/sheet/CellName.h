// Cell references as a spreadsheet writes them: "D5" is row 5, column 4.
// Rows and columns count from 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace roster::sheet {

// "A", "Z", "AA", … "XFD" for 1 to 16,384.
std::string columnName(int column);
// "D5", "AA10".
std::string cellName(int row, int column);

struct CellRef
{
    int row = 0;
    int column = 0;
};
// "D5" as row 5, column 4: capital letters then digits, within Excel's
// limits (kMaxColumns, kMaxRowNumber); anything else is nothing.
std::optional<CellRef> parseCellRef(std::string_view text);
// "F" as column 6, within kMaxColumns.
std::optional<int> parseColumn(std::string_view letters);

} // namespace roster::sheet
