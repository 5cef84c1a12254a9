// The checks that only a typed cell of an .xlsx allows: what the spreadsheet
// did to a value shows in the cell's type. An ID-card number stored as a
// number has lost its last digits, a ticket number stored as one its leading
// zeros; a date, a logical value or an error value is no roster value; a
// formula that saved no result has none to read. A score is read at its
// stored value, whatever its format shows. A CSV cell is always Text and
// passes through unchanged.
#pragma once

#include "roster/intake/CellChecks.h"
#include "roster/intake/CellTable.h"

#include <string>

namespace roster::cells {

// The finding the cell's type gives, if any; otherwise `*value` is set to
// the text that checkCell judges and that is sealed.
Check checkCellType(int field, const table::Cell &cell, const CellRules &rules,
                    std::u16string *value);

// Decimals of a plain decimal text ("45.55": 2).
int decimalsOf(std::u16string_view plain);

} // namespace roster::cells
