// Intake of the office's roster: the spreadsheet itself (.xlsx, one sheet,
// typed cells) or its CSV export (UTF-8 with or without BOM, or GB18030;
// CRLF or LF; RFC 4180 quoting), told apart by the file's first bytes, read
// into one table of cells (CellTable.h) and checked before anything is
// sealed. rostergen's `check` and the build run the
// same checks; a roster with any error is never sealed. The checks of one
// cell are in CellChecks.h, the masks in Masking.h; this is the bookkeeping
// of the whole file.
//
// Findings speak Chinese (UTF-8), name the line and column, say what was
// found and what was expected, and never print an ID-card number or name in
// full: build logs travel.
#pragma once

#include "roster/intake/RosterRecord.h"
#include "roster/values/BuildValues.h"

#include <string>
#include <string_view>
#include <vector>

namespace roster {

// A note says what the intake did (a sheet chosen, a header read under
// another name) and counts as neither.
enum class Severity { Warning, Error, Note };

struct Finding
{
    Severity severity = Severity::Error;
    int line = 0;   // 1-based line of the file (.xlsx: row number); 0 for the file as a whole
    int column = 0; // 1-based character column in that line (.xlsx: column number); 0 if none
    std::string message;
};

struct IntakeOptions
{
    // Off: findings on the form of names become warnings. Tickets, scores,
    // lost characters, unconfirmed IDs ending in 000, emptiness, white space,
    // decoding and duplicates stay errors: relaxing them could seal a wrong
    // value, or a ticket no candidate can type.
    bool strict = true;
    // Test fixtures only: the same pair (and so the same numbers) on two
    // records becomes a warning, so the first-match rule can be tested.
    bool allowDuplicatePairs = false;
    // The examination's scores: at most this many decimals and at most this
    // full mark, in the ranges of roster/values.
    int scoreDecimals = values::kDefaultScoreDecimals;
    int scoreMax = values::kDefaultScoreMax;
    // ID-card numbers ending in 000 that the office has checked against its
    // records. A number cell keeps 15 significant digits, so an 18-digit ID
    // typed into one ends in 000; unlisted, such an ID is refused.
    std::vector<std::u16string> confirmedIds;
    // .xlsx: the sheet to read; empty for the first one.
    std::string sheetName;
    // The name the office gave the file, for saying when its content is
    // not what the name says; may be empty.
    std::string fileName;
};

inline constexpr int kMaxListedFindings = 1000;

// A column the header names, as the file has it.
struct HeaderColumn
{
    std::string field;  // "身份证号", "准考证号", "姓名" or "成绩"
    std::string header; // the header cell's text, as written (a synonym shows here)
    int column = 0;     // 1-based: the spreadsheet's column, or the CSV's field
};

struct IntakeResult
{
    std::vector<RosterRecord> records; // in file order; complete only without errors
    std::vector<Finding> findings;     // in line order
    std::string encoding;              // "UTF-8", "UTF-8 (BOM)" or "GB18030"; empty if undecodable
    bool spreadsheet = false;          // read from an .xlsx
    std::string sheet;                 // .xlsx: the sheet read
    std::vector<std::string> sheets;   // .xlsx: every sheet, in workbook order
    std::vector<HeaderColumn> columns; // the header's recognised columns, in file order
    // A hopeless file would give a finding per cell; past the first
    // kMaxListedFindings only these counts grow, so a report stays readable.
    int unlistedErrors = 0;
    int unlistedWarnings = 0;

    bool hasErrors() const;
    int errorCount() const;   // listed and unlisted
    int warningCount() const; // listed and unlisted
};

// "错误", "警告", "提示".
std::string_view severityName(Severity severity);

IntakeResult checkRoster(std::string_view fileBytes, const IntakeOptions &options = {});

// "FILE:LINE:COLUMN: 错误: message" (or 警告, 提示); LINE and COLUMN left out
// when 0. From an .xlsx (`spreadsheet`) "FILE:第 LINE 行 D5: 错误: message",
// the cell named as the spreadsheet names it.
std::string formatFinding(std::string_view fileName, const Finding &finding,
                          bool spreadsheet = false);

} // namespace roster
