// The checks of one cell of the office's roster, each on its own: a missing
// value, characters lost in saving, stray spaces and invisible characters,
// the spreadsheet's number formatting, full-width input, then the form of an
// ID-card number, ticket number, name or score. What needs the whole file (the header, duplicates,
// the confirmed numbers, the record limit) is the intake's bookkeeping in
// RosterIntake.cpp. Messages are in Chinese (UTF-8) and show values only
// masked.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace roster::cells {

enum Field { IdField, TicketField, NameField, ScoreField, kFields };

// Digits of an examination ticket number.
inline constexpr int kTicketLength = 11;

// The column's name as the header writes it: 身份证号, 准考证号, 姓名, 成绩.
std::string fieldName(int field);
// The same as the cells hold it.
std::u16string fieldNameUtf16(int field);
// 「masked value」, or its length when too long to print.
std::string shown(int field, std::u16string_view value);

bool isAsciiDigit(char32_t c);
bool isAsciiDigits(std::u16string_view text);

// Letters, marks, letter numbers (〇), private-use and not yet assigned
// characters, and the separating dots of minority names: what a name may
// hold in some spelling.
bool mayBeInName(char32_t c);

struct Check
{
    bool found = false;
    bool formOnly = false; // a name's form, which the non-strict build lets pass
    std::string message;
    bool numericId = false;  // an ID cell that shows the spreadsheet took it for a number
    bool checkDigit = false; // a check-digit finding that does not yet say so
};

// What the checks of a cell need besides its text.
struct CellRules
{
    const IntakeOptions &options;
    const std::unordered_set<std::u16string> &confirmed;
    bool gb18030 = false;
};

// The first applicable check of a cell, in order of what is most likely the
// real cause: a missing value, characters lost in saving, stray spaces and
// invisible characters, the spreadsheet's number formatting, full-width
// input, and only then the form of the value.
Check checkCell(int field, std::u16string_view v, const CellRules &rules);

} // namespace roster::cells
