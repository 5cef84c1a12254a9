/*
 * Turns the bytes of a roster file, workbook or CSV, into records and a list of findings about
 * them. checkRoster makes one Intake for one run: the file kind decides the reader, title rows are
 * passed over, readHeader maps fields to columns, and checkRow judges each row against that map
 * and the rows before it. Remarks about a whole column or the whole file follow once the rows are
 * counted. Members hold positions in the findings list until then, so the sort by line has to come
 * last.
 */
#include "roster/intake/RosterIntake.h"

#include "roster/intake/CellChecks.h"
#include "roster/intake/CellTable.h"
#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/Format.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/TextPair.h"
#include "roster/intake/TypedCells.h"
#include "roster/intake/Utf.h"
#include "roster/sheet/FileKind.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace roster {

namespace {

using table::Cell;
using table::CellType;
using table::Row;
using namespace cells;

// Far beyond any real roster; keeps line numbers in an int and memory sane.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

constexpr std::string_view kExpectedColumns = "身份证号、准考证号、姓名、成绩";

std::string num(long long n)
{
    return std::to_string(n);
}

// Looks at single UTF-16 units. In a text of nothing but white space `from` runs to the end, the
// second loop stops at once and the result is empty.
std::u16string trimmed(std::u16string_view v)
{
    std::size_t from = 0;
    std::size_t to = v.size();
    while (from < to && csv::isWhiteSpace(v[from]))
        ++from;
    while (to > from && csv::isWhiteSpace(v[to - 1]))
        --to;
    return std::u16string(v.substr(from, to - from));
}

// A header cell in a message; headers are not personal data, but a file
// without a header has data there, so anything number-like is masked.
std::string shownHeader(std::u16string_view text)
{
    // Four ASCII digits anywhere in the text are enough: 2024年 is treated like an ID number, while
    // a header with one digit in it is shown the way a score is.
    const bool numberLike =
        std::count_if(text.begin(), text.end(), [](char16_t c) { return isAsciiDigit(c); }) >= 4;
    return shown(numberLike ? IdField : ScoreField, text);
}

// The separator is left out while `out` is still empty, so none stands before the first part.
std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : std::string(separator)) + p;
    return out;
}

// The names offices give the columns, each read as the column it names.
struct HeaderName
{
    std::u16string_view name;
    int field;
};
// Only the alternatives; the fields' own names are compared first, in headerField. A name added
// here is accepted with a note that says how it was read.
constexpr HeaderName kHeaderNames[] = {
    {u"身份证号码", IdField},     {u"公民身份号码", IdField}, {u"证件号码", IdField},
    {u"准考证号码", TicketField}, {u"考生姓名", NameField},   {u"笔试成绩", ScoreField},
};

// The field a header cell names, or -1; *synonym when under another name.
int headerField(std::u16string_view name, bool *synonym)
{
    *synonym = false;
    // The comparison is exact, so callers trim the cell first.
    for (int f = 0; f < kFields; ++f) {
        if (name == fieldNameUtf16(f))
            return f;
    }
    for (const HeaderName &h : kHeaderNames) {
        if (name == h.name) {
            *synonym = true;
            return h.field;
        }
    }
    return -1;
}

// A cell holding only white space counts as empty here.
int nonEmptyCells(const Row &row)
{
    return int(std::count_if(row.cells.begin(), row.cells.end(),
                             [](const Cell &c) { return !trimmed(c.text).empty(); }));
}

// Counts cells, not distinct fields: the same name in two columns counts twice. Such a row is
// still taken for the header, and readHeader then reports the repetition.
int namedColumns(const Row &row)
{
    int named = 0;
    for (const Cell &c : row.cells) {
        bool synonym = false;
        if (headerField(trimmed(c.text), &synonym) >= 0)
            ++named;
    }
    return named;
}

// Rows above the header that are titles ("2024年……成绩表", merged across
// the columns): one cell each. Data never has one cell, so none is skipped.
constexpr std::size_t kMaxTitleRows = 3;
// Looks at the first four rows, as up to three titles may stand above the header. Two named
// columns are asked for because a title alone could read like one. With a title in row 0 and the
// names in row 1 the result is 1.
std::size_t headerRowIndex(const std::vector<Row> &rows)
{
    for (std::size_t i = 0; i < rows.size() && i <= kMaxTitleRows; ++i) {
        if (namedColumns(rows[i]) >= 2)
            return i;
        // A row with several cells that is not a header ends the search. Falling back to row 0
        // makes readHeader complain about the top of the file rather than drop rows silently. An
        // empty `rows` gives 0 too, so the caller checks for that first.
        if (nonEmptyCells(rows[i]) != 1)
            return 0;
    }
    return 0;
}

// "第 3、7、9 行", the first few of many and how many in all.
std::string lineList(const std::vector<int> &lines)
{
    constexpr std::size_t kShown = 10;
    std::vector<std::string> parts;
    // With 12 lines the first ten are listed, followed by the total of 12.
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
        parts.push_back(num(lines[i]));
    return "第 " + joined(parts, "、") + " 行" +
           (lines.size() > kShown ? fill("等 %1 行", {num(long(lines.size()))}) : "");
}

// A finding's cause without the values it quotes: the same in every row of
// a column that a format or an export spoiled as a whole.
std::string causeOf(const std::string &message)
{
    // Copies the message but empties each pair of corner brackets, so 「12」有误 and 「345」有误 both
    // become 「」有误 and count as one cause.
    std::string out;
    const std::string open = "「";
    const std::string close = "」";
    std::size_t i = 0;
    while (i < message.size()) {
        const std::size_t at = message.find(open, i);
        if (at == std::string::npos) {
            out += message.substr(i);
            break;
        }
        // A bracket that is not closed leaves the rest of the message as it is.
        const std::size_t end = message.find(close, at + open.size());
        if (end == std::string::npos) {
            out += message.substr(i);
            break;
        }
        out += message.substr(i, at - i) + open + close;
        i = end + close.size();
    }
    return out;
}

bool rightCheckDigit(std::u16string_view v)
{
    // The length is tested first, so that index 17 exists. The digit test means checkCharacter has
    // a real character to return, not 0. A lower-case x does not match.
    return v.size() == std::size_t(idcard::kLength) && isAsciiDigits(v.substr(0, 17)) &&
           v[17] == idcard::checkCharacter(v.substr(0, 17));
}

class Intake
{
public:
    // Keeps its own copy of the options, and the confirmed numbers a second time as a set, because
    // every row looks its ID up there.
    explicit Intake(const IntakeOptions &options)
        : m_options(options)
        , m_confirmed(options.confirmedIds.begin(), options.confirmedIds.end())
    {}

    IntakeResult run(std::string_view bytes);

private:
    void add(Severity severity, int line, int column, std::string message);
    bool readFileKind(std::string_view bytes, table::Table *table);
    bool readHeader(const Row &row);
    void checkRow(Row &row);
    void checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                         const std::array<std::u16string, kFields> &values,
                         std::array<bool, kFields> &eligible, std::vector<Finding> &found);
    void checkConfirmations();
    void noteNumericIds();
    void noteSheet(const table::Table &table);
    void noteColumns(const table::Table &table);
    std::string columnText(int field) const;

    IntakeOptions m_options;
    IntakeResult m_result;
    bool m_spreadsheet = false;
    // 0-based cell index of each field, -1 until readHeader finds it. checkRow indexes with these
    // unchecked, so it may run only after readHeader returned true.
    std::array<int, kFields> m_index{-1, -1, -1, -1};
    int m_headerLine = 0;
    // Width of the header row, ignored columns included; a data row must have as many cells.
    int m_headerCells = 0;
    // Rows that are not blank, those with a wrong number of cells included. It is the base for the
    // share in noteColumns.
    int m_dataRows = 0;
    // Rows with the right number of cells. Goes on counting past kMaxRecords, so that the final
    // message can give the total.
    int m_recordCount = 0;
    // Position in m_result.findings of the message about too many records, if it was listed.
    std::optional<std::size_t> m_tooManyFinding;
    // First line each number was seen on; later duplicates are reported against that line.
    std::unordered_map<std::u16string, int> m_idLines;
    std::unordered_map<std::u16string, int> m_ticketLines;
    std::unordered_map<TextPair, int, TextPairHash> m_pairLines;
    std::unordered_set<std::u16string> m_confirmed;
    std::unordered_set<std::u16string> m_confirmedSeen;
    bool m_gb18030 = false;
    int m_numericIdLine = 0;                  // first line whose ID cell looks like a number
    std::vector<size_t> m_checkDigitFindings; // listed ones that may owe to that
    // The first cell whose ID shows it was a number once, for refusing
    // confirmations: a number with 000 there may have been cut.
    std::string m_numericIdSign;
    // Per column and cause: how many rows, and the first finding.
    std::map<std::pair<int, std::string>, std::pair<int, std::string>> m_causes;
    std::vector<int> m_hiddenRows;
    std::vector<int> m_beyondHeader; // .xlsx rows with values right of the header
    int m_shownRounded = 0;          // score cells shown with fewer decimals than stored
    std::string m_shownExample;
    std::string m_utf8Note;
};

// Once the list is full, errors and warnings are only counted and their text is dropped, while
// notes are still listed. A caller that wants to come back to its finding has to check that the
// list grew.
void Intake::add(Severity severity, int line, int column, std::string message)
{
    if (m_result.findings.size() < size_t(kMaxListedFindings) || severity == Severity::Note) {
        m_result.findings.push_back({severity, line, column, std::move(message)});
    } else if (severity == Severity::Error) {
        ++m_result.unlistedErrors;
    } else {
        ++m_result.unlistedWarnings;
    }
}

// Needs a field that readHeader found. Stored indices start at 0 and shown columns at 1: index 2
// in a CSV file is 第 3 列.
std::string Intake::columnText(int field) const
{
    const int index = m_index[size_t(field)];
    return m_spreadsheet ? table::columnName(index + 1) + " 列"
                         : fill("第 %1 列", {num(index + 1)});
}

// Fills m_index and the result's columns from one row. False means that the rows below cannot be
// read by field, and run then checks none of them.
bool Intake::readHeader(const Row &row)
{
    // Mojibake from a damaged UTF-8 file shows up as a header that is not
    // one; then say where UTF-8 broke.
    m_headerLine = row.line;
    m_headerCells = int(row.cells.size());
    std::vector<Finding> notes; // held back until the row is known to be a header
    bool ok = true;
    for (int i = 0; i < m_headerCells; ++i) {
        const Cell &cell = row.cells[size_t(i)];
        const std::u16string name = trimmed(cell.text);
        bool synonym = false;
        const int field = headerField(name, &synonym);
        if (field < 0) {
            if (m_spreadsheet && name.empty())
                continue; // a column left empty between others
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             name.empty() ? fill("第 %1 列的表头为空，已忽略该列", {num(i + 1)})
                                          : fill("第 %1 列%2不是需要的列，已忽略",
                                                 {num(i + 1), shownHeader(name)})});
            continue;
        }
        // The name matched only after trimming. That is a warning, and the column is used all the
        // same.
        if (name != cell.text) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             fill("表头「%1」两端有空白字符，已去掉后识别", {utf::toUtf8(name)})});
        }
        // The first column of that name keeps the field. The message gives both positions, and the
        // header as a whole is refused.
        if (m_index[size_t(field)] >= 0) {
            notes.push_back(
                {Severity::Error, cell.line, cell.column,
                 fill("表头中「%1」出现了两次（第 %2 列和第 %3 列）；每列只能有一个",
                      {fieldName(field), num(m_index[size_t(field)] + 1), num(i + 1)})});
            ok = false;
            continue;
        }
        if (synonym) {
            notes.push_back(
                {Severity::Note, cell.line, cell.column,
                 fill("表头「%1」按「%2」读取", {utf::toUtf8(name), fieldName(field)})});
        }
        m_index[size_t(field)] = i;
        m_result.columns.push_back({fieldName(field), utf::toUtf8(cell.text), i + 1});
    }

    std::vector<std::string> missing;
    for (int f = 0; f < kFields; ++f) {
        if (m_index[size_t(f)] < 0)
            missing.push_back(fieldName(f));
    }
    const std::string note = m_utf8Note.empty() ? std::string() : "。" + m_utf8Note;
    // Returns without the held-back notes: if the row is data, there would be one for each cell,
    // quoting it.
    if (missing.size() == size_t(kFields)) {
        // Most likely no header at all: the cells are data, keep them quiet.
        add(Severity::Error, m_headerLine, 0,
            fill("表头缺少必需的列：%1；应有的列为 %2（顺序不限）。"
                 "文件的第一个非空行应为表头",
                 {joined(missing, "、"), kExpectedColumns}) +
                note);
        return false;
    }
    // Some field was recognised, so the row is a header and its notes are worth showing.
    for (Finding &f : notes)
        add(f.severity, f.line, f.column, std::move(f.message));
    if (!missing.empty()) {
        add(Severity::Error, m_headerLine, 0,
            fill("表头缺少必需的列：%1；应有的列为 %2（顺序不限）",
                 {joined(missing, "、"), kExpectedColumns}) +
                note);
        ok = false;
    }
    return ok;
}

// Compares a row with the earlier ones and then records its numbers. `eligible` says which fields
// may still receive a finding; a field that already has an error stays quiet, but its number is
// recorded for later rows.
void Intake::checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                             const std::array<std::u16string, kFields> &values,
                             std::array<bool, kFields> &eligible, std::vector<Finding> &found)
{
    const std::u16string &id = values[IdField];
    const std::u16string &ticket = values[TicketField];
    // Without both numbers there is no pair to compare, and the one that is present is not
    // recorded either.
    if (id.empty() || ticket.empty())
        return;

    const auto pair = m_pairLines.find({id, ticket});
    if (pair != m_pairLines.end()) {
        // A repeated pair is one finding, not one for each number. It goes to the ID cell, or to
        // the ticket cell when the ID already has an error; when both have one, nothing is added.
        const int field = eligible[IdField] ? IdField : TicketField;
        if (eligible[size_t(field)]) {
            found.push_back({m_options.allowDuplicatePairs ? Severity::Warning : Severity::Error,
                             cells[size_t(field)]->line, cells[size_t(field)]->column,
                             fill("身份证号和准考证号都与第 %1 行相同：同一考生出现了两次",
                                  {num(pair->second)})});
        }
    } else {
        // The pair is new, so a match here means the same ID with another ticket; the ticket is
        // tested the same way below.
        const auto sameId = m_idLines.find(id);
        if (sameId != m_idLines.end() && eligible[IdField]) {
            found.push_back(
                {Severity::Error, cells[IdField]->line, cells[IdField]->column,
                 fill("身份证号与第 %1 行重复（准考证号不同）", {num(sameId->second)})});
        }
        const auto sameTicket = m_ticketLines.find(ticket);
        if (sameTicket != m_ticketLines.end() && eligible[TicketField]) {
            found.push_back(
                {Severity::Error, cells[TicketField]->line, cells[TicketField]->column,
                 fill("准考证号与第 %1 行重复（身份证号不同）", {num(sameTicket->second)})});
        }
        m_pairLines.emplace(TextPair{id, ticket}, line);
    }
    m_idLines.emplace(id, line);
    m_ticketLines.emplace(ticket, line);
}

// Judges one data row: its shape first, then each field, then duplicates, and last the record is
// stored. `row` is changed on the way, as a sheet's row is cut or padded to the header's width.
void Intake::checkRow(Row &row)
{
    const int line = row.line;
    std::vector<Cell> &cells = row.cells;
    // An empty cell of another type than Text is not blank here, and such a row goes on to the
    // checks. A skipped row is neither a data row nor listed as hidden.
    if (std::all_of(cells.begin(), cells.end(),
                    [](const Cell &c) { return c.text.empty() && c.type == CellType::Text; })) {
        add(Severity::Warning, line, 0, "本行所有单元格都为空，已跳过");
        return;
    }
    if (m_spreadsheet) {
        // A sheet has no commas to miscount: cells right of the header are
        // notes beside the list, and absent cells are empty ones.
        if (int(cells.size()) > m_headerCells) {
            if (std::any_of(cells.begin() + m_headerCells, cells.end(),
                            [](const Cell &c) { return !c.text.empty(); }))
                m_beyondHeader.push_back(line);
            cells.resize(size_t(m_headerCells));
        }
        // Each added cell gets the row's line and its own column, so that a finding about a
        // missing value can still point at a place.
        while (int(cells.size()) < m_headerCells)
            cells.push_back({{}, CellType::Text, line, int(cells.size()) + 1, -1});
        if (row.hidden)
            m_hiddenRows.push_back(line);
    }
    ++m_dataRows;
    const int count = int(cells.size());
    // Rows of a sheet have been fitted to the header above, so this catches CSV rows only. A
    // surplus is reported at the first cell too many, a shortage at the line as a whole.
    if (count != m_headerCells) {
        const bool more = count > m_headerCells;
        add(Severity::Error, line, more ? cells[size_t(m_headerCells)].column : 0,
            fill("本行有 %1 个单元格，表头有 %2 列；%3",
                 {num(count), num(m_headerCells),
                  more ? "可能是某个值里有逗号却没有用引号括起"
                       : "可能是少了逗号，或某个值里有换行却没有用引号括起"}));
        return;
    }

    // Pointers into `cells`, which must not be resized from here on.
    std::array<const Cell *, kFields> fields{};
    for (int f = 0; f < kFields; ++f)
        fields[size_t(f)] = &cells[size_t(m_index[size_t(f)])];

    const cells::CellRules rules{m_options, m_confirmed, m_gb18030};
    std::array<std::u16string, kFields> values;
    std::vector<Finding> found;
    int checkDigitColumn = 0;             // the ID cell's finding is one for noteNumericIds
    std::array<bool, kFields> eligible{}; // may still be judged a duplicate
    for (int f = 0; f < kFields; ++f) {
        const Cell &cell = *fields[size_t(f)];
        // Works on the cell's stored type and also sets the value that the later steps use.
        // checkCell sees the value only if this found nothing, so a field has at most one finding
        // from the two.
        Check c = checkCellType(f, cell, rules, &values[size_t(f)]);
        const std::u16string &value = values[size_t(f)];
        if (!c.found)
            c = checkCell(f, value, rules);
        // A stored 85.25 in a cell that shows one decimal is counted here. Only the first such
        // cell becomes the example; noteColumns reports them all in one warning.
        if (f == ScoreField && cell.type == CellType::Number && cell.shownDecimals >= 0 &&
            decimalsOf(value) > cell.shownDecimals) {
            if (m_shownRounded++ == 0) {
                m_shownExample = fill("如 %1 显示为「%2」，存的是「%3」",
                                      {table::cellName(cell.line, cell.column),
                                       utf::toUtf8(table::roundedText(value, cell.shownDecimals)),
                                       utf::toUtf8(value)});
            }
        }
        if (c.numericId && m_numericIdLine == 0)
            m_numericIdLine = cell.line;
        // A cell stored as a number is a sign by itself. A text that ends in 000 but has the right
        // check digit is left out, since a genuine number can look like that and must remain
        // confirmable.
        if (c.numericId && m_numericIdSign.empty() &&
            (cell.type == CellType::Number || !(value.ends_with(u"000") && rightCheckDigit(value))))
            m_numericIdSign = m_spreadsheet
                                  ? fill("如 %1", {table::cellName(cell.line, cell.column)})
                                  : fill("如第 %1 行", {num(cell.line)});
        if (c.checkDigit)
            checkDigitColumn = cell.column;
        // No finding, so the field may still be reported as a duplicate.
        if (!c.found) {
            eligible[size_t(f)] = true;
            continue;
        }
        // A fault of form alone is tolerated unless `strict` is set; everything else is an error.
        const bool warning = c.formOnly && !m_options.strict;
        // A warned-about number must still be unique, or the non-strict
        // build would seal two records under one number.
        eligible[size_t(f)] = warning;
        // Bounded: a hopeless file has a cause per cell.
        constexpr std::size_t kMaxCauses = 64;
        const std::pair<int, std::string> key{f, causeOf(c.message)};
        auto known = m_causes.find(key);
        // When 64 causes are known, new ones are no longer recorded, but those already there go on
        // counting.
        if (known == m_causes.end() && m_causes.size() < kMaxCauses)
            known = m_causes.emplace(key, std::pair(0, std::string())).first;
        // Keeps the text of the cause's first finding. It has to be copied before the message is
        // moved into `found` below.
        if (known != m_causes.end() && known->second.first++ == 0)
            known->second.second = m_spreadsheet
                                       ? table::cellName(cell.line, cell.column) + "：" + c.message
                                       : fill("第 %1 行：", {num(cell.line)}) + c.message;
        found.push_back({warning ? Severity::Warning : Severity::Error, cell.line, cell.column,
                         std::move(c.message)});
    }
    // Counts as seen even if the row has errors, so checkConfirmations does not also call the
    // number absent. Must come before the values are moved into the record.
    if (m_confirmed.contains(values[IdField]))
        m_confirmedSeen.insert(values[IdField]);
    checkDuplicates(line, fields, values, eligible, found);
    // Duplicates were added after the field findings, so the row is put back in cell order. Being
    // stable, the sort leaves two findings on one cell in the order they were made.
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    for (Finding &f : found) {
        // The index this finding will have if add lists it; the size comparison below tells
        // whether it did. noteNumericIds later extends the message at that index.
        const size_t listed = m_result.findings.size();
        const int findingLine = f.line;
        const int findingColumn = f.column;
        add(f.severity, f.line, f.column, std::move(f.message));
        if (checkDigitColumn > 0 && findingColumn == checkDigitColumn &&
            findingLine == fields[IdField]->line && m_result.findings.size() > listed)
            m_checkDigitFindings.push_back(listed);
    }

    ++m_recordCount;
    // Records of rows with errors are stored too, so a caller must look at hasErrors before using
    // them. Beyond kMaxRecords rows are still checked and counted, but not kept.
    if (m_recordCount <= kMaxRecords) {
        m_result.records.push_back({std::move(values[IdField]), std::move(values[TicketField]),
                                    std::move(values[NameField]), std::move(values[ScoreField]),
                                    line});
    } else if (m_recordCount == kMaxRecords + 1) {
        // The total is only known at the end; the message is finished then.
        const size_t at = m_result.findings.size();
        // Holds the place with an empty text. If the list was already full, the error is only
        // counted and there is nothing to finish later.
        add(Severity::Error, line, 0, std::string());
        if (at < m_result.findings.size())
            m_tooManyFinding = at;
    }
}

// A confirmation that matches nothing is most likely a mistyped number, and
// the number it was meant for would still be refused: never let it pass.
void Intake::checkConfirmations()
{
    // One error about the whole file, in addition to what is said of each number below.
    if (!m_options.confirmedIds.empty() && !m_numericIdSign.empty()) {
        // One 000 seen to be cut is reason to doubt every other.
        add(Severity::Error, 0, 0,
            fill("不能确认末尾为 000 的身份证号：本文件的身份证号列有被电子表格当成过数字的迹象"
                 "（%1），这样的号码后几位可能已经丢失，确认改正不了；请把身份证号列设为文本格式，"
                 "从原始资料（如报名系统导出的名单）重新粘贴，再对照考生的身份证或报名资料确认",
                 {m_numericIdSign}));
    }
    std::unordered_set<std::u16string> said;
    for (std::size_t i = 0; i < m_options.confirmedIds.size(); ++i) {
        const std::u16string &id = m_options.confirmedIds[i];
        // A number given twice is judged once, under the position where it first stands in the
        // options.
        if (!said.insert(id).second)
            continue;
        const std::string which =
            fill("确认的身份证号（SCORE_QUERY_CONFIRMED_IDS 或 --confirm-id）中的第 %1 个%2",
                 {num(long(i) + 1), shown(IdField, id)});
        // The form is judged first. Only a number that passes is looked for among those seen, so
        // each gets one message at most.
        const std::string problem = values::confirmedIdProblem(utf::toUtf8(id));
        if (!problem.empty()) {
            add(Severity::Error, 0, 0, which + problem);
        } else if (!m_confirmedSeen.contains(id)) {
            add(Severity::Error, 0, 0,
                which + "不在名单中：确认的号码要与名单里的一字不差；请检查是否抄错了号码");
        }
    }
}

// Said once the whole file is known: a wrong check digit in a file whose ID
// column shows numbers elsewhere may be the spreadsheet's doing, not a typo.
void Intake::noteNumericIds()
{
    if (m_numericIdLine == 0)
        return;
    // Extends findings in place through saved indices, which hold only as long as the list has not
    // been sorted.
    for (const size_t i : m_checkDigitFindings) {
        m_result.findings[i].message +=
            fill("；本文件第 %1 行的身份证号像是被电子表格当成过数字，这个号码也可能因此"
                 "丢了数字（数字格式只保留 15 位有效数字），请对照原始资料核对",
                 {num(m_numericIdLine)});
    }
}

// Copies which sheet was read into the result and adds notes about the choice. CSV input leaves at
// once.
void Intake::noteSheet(const table::Table &table)
{
    if (!table.spreadsheet)
        return;
    m_result.spreadsheet = true;
    m_result.sheet = table.sheet;
    m_result.sheets = table.sheets;
    if (!m_options.fileName.empty()) {
        // The last four bytes of the name, or all of a shorter one, where size() - 4 would wrap
        // around.
        std::string suffix = m_options.fileName.substr(
            m_options.fileName.size() >= 4 ? m_options.fileName.size() - 4 : 0);
        for (char &c : suffix)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (suffix == ".csv")
            add(Severity::Note, 0, 0, "文件名是 .csv，内容却是 .xlsx 工作簿：已按 .xlsx 读取");
    }
    // Said only when no sheet was asked for by name; otherwise the user has already chosen.
    if (m_options.sheetName.empty() && !table.otherSheets.empty()) {
        std::vector<std::string> others;
        for (const std::string &name : table.otherSheets)
            others.push_back("「" + name + "」");
        add(Severity::Note, 0, 0,
            fill("读取的是第一个工作表「%1」；另有工作表 %2，要读其他工作表请用 --sheet 工作表名"
                 "（构建时 SCORE_QUERY_ROSTER_SHEET）",
                 {table.sheet, joined(others, "、")}));
    }
}

// What is said of a column or of many rows at once, after the rows.
void Intake::noteColumns(const table::Table &table)
{
    if (!m_hiddenRows.empty()) {
        add(Severity::Warning, 0, 0,
            lineList(m_hiddenRows) +
                "是隐藏行，已照常读入：隐藏的考生也会被封存；不应在名单里的行请删除，不要隐藏");
    }
    std::vector<std::string> hidden;
    for (const int column : table.hiddenColumns) {
        // Columns count from 1 here: with a header of 4 cells a hidden column 4 is reported, while
        // column 5 was not read and is left out.
        if (column <= m_headerCells)
            hidden.push_back(table::columnName(column));
    }
    if (!hidden.empty()) {
        add(Severity::Warning, 0, 0,
            fill("%1 列是隐藏列，已照常读入；请取消隐藏，核对这些列的内容",
                 {joined(hidden, "、")}));
    }
    if (!m_beyondHeader.empty()) {
        add(Severity::Warning, 0, 0,
            lineList(m_beyondHeader) + fill("在表头右边（%1 列以后）还有内容，已忽略",
                                            {table::columnName(m_headerCells)}));
    }
    if (m_shownRounded > 0) {
        add(Severity::Warning, 0, 0,
            fill("%1（%2）有 %3 个单元格显示的小数位数比存的少（%4）：表格里看到的与存的值不同；"
                 "封存的是存的值。由此另存的 CSV 写的是显示的值，不要用它",
                 {fieldName(ScoreField) + "列", columnText(ScoreField), num(m_shownRounded),
                  m_shownExample}));
    }
    // A fault in most cells of a column is the column's format or its export:
    // said once, before the rows it explains.
    constexpr int kLeastRows = 3;
    for (const auto &[key, cause] : m_causes) {
        // At least three rows and more than half of them: of 10 rows, 6 with the same cause are
        // enough and 5 are not; 2 of 2 are too few.
        if (cause.first >= kLeastRows && cause.first * 2 > m_dataRows) {
            add(Severity::Note, 0, 0,
                fill("%1列（%2）的 %3 条记录中有 %4 条是同一个问题，多半是整列的格式或导出方式"
                     "造成的，请整列改正；第一条在 %5",
                     {fieldName(key.first), columnText(key.first), num(m_dataRows),
                      num(cause.first), cause.second}));
        }
    }
}

// Picks the reader by content, not by file name. False means that the finding is already added and
// there is no table. Trouble met while reading does not give false; it comes back in the table's
// failures.
bool Intake::readFileKind(std::string_view bytes, table::Table *table)
{
    const sheet::FileKind kind = sheet::sniffFileKind(
        std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()));
    const std::string saveAs =
        "请在 Excel 或 WPS 中打开它，另存为“Excel 工作簿（*.xlsx）”或“CSV UTF-8（逗号分隔）”后再试";
    switch (kind) {
    case sheet::FileKind::Xlsx:
        // Decides how columns are named and how rows are fitted to the header from here on.
        m_spreadsheet = true;
        *table = table::readXlsx(bytes, m_options.sheetName);
        return true;
    case sheet::FileKind::Text:
        *table = table::readCsv(bytes);
        return true;
    case sheet::FileKind::OleCompound:
        add(Severity::Error, 0, 0,
            "这是 Excel 97-2003 工作簿（.xls）、WPS 表格（.et）或设了打开密码的工作簿，"
            "不能直接读取；" +
                saveAs + "（不设密码）");
        return false;
    case sheet::FileKind::Ods:
        add(Severity::Error, 0, 0, "这是 OpenDocument 表格（.ods），不能直接读取；" + saveAs);
        return false;
    case sheet::FileKind::OtherZip:
        add(Severity::Error, 0, 0,
            "这是一个 zip 压缩文件，但不是 .xlsx 工作簿（可能是 Word 文档或压缩包）；"
            "请给出名单的 .xlsx 或 CSV 文件");
        return false;
    }
    // Reached only by a value that is none of the cases above; no finding is added then.
    return false;
}

// Can be called once for each Intake, since every return moves m_result out. An early return hands
// over just the findings made so far.
IntakeResult Intake::run(std::string_view bytes)
{
    // Options from code rather than the tools' command line are held to the
    // same ranges.
    const values::Checked<int> decimals =
        values::checkScoreDecimals(std::to_string(m_options.scoreDecimals), values::kOptions);
    const values::Checked<int> scoreMax =
        values::checkScoreMax(std::to_string(m_options.scoreMax), values::kOptions);
    // Both options are checked before returning, so that two bad values are reported together.
    if (!decimals.ok() || !scoreMax.ok()) {
        for (const std::string &message : {decimals.message, scoreMax.message})
            if (!message.empty())
                add(Severity::Error, 0, 0, message);
        return std::move(m_result);
    }
    // Tested before any parsing, so the cost of an oversized file is this comparison.
    if (bytes.size() > kMaxFileBytes) {
        add(Severity::Error, 0, 0,
            fill("文件有 %1 字节，超过了 %2 MiB 的上限，不像是考生名单",
                 {std::to_string(bytes.size()), std::to_string(kMaxFileBytes >> 20)}));
        return std::move(m_result);
    }
    table::Table table;
    if (!readFileKind(bytes, &table))
        return std::move(m_result);
    m_result.encoding = table.encoding;
    m_gb18030 = table.encoding == "GB18030";
    m_utf8Note = table.utf8Note;
    noteSheet(table);
    const bool failed = !table.failures.empty();
    // The text could not be decoded at all: there is no header to speak of, and the failures say
    // everything.
    if (failed && table.rows.empty() && table.encoding.empty() && !m_spreadsheet) {
        for (const Finding &f : table.failures)
            add(f.severity, f.line, f.column, f.message);
        return std::move(m_result);
    }

    bool headerOk = false;
    if (!table.rows.empty()) {
        const std::size_t header = headerRowIndex(table.rows);
        for (std::size_t i = 0; i < header; ++i) {
            const Row &title = table.rows[i];
            // Finds a cell in each of these rows, because headerRowIndex steps over a row only if
            // exactly one of its cells is not empty. The dereference below relies on that.
            const auto cell = std::find_if(title.cells.begin(), title.cells.end(),
                                           [](const Cell &c) { return !trimmed(c.text).empty(); });
            add(Severity::Note, title.line, 0,
                fill("本行%1是标题，不是表头，已跳过", {shownHeader(trimmed(cell->text))}));
        }
        headerOk = readHeader(table.rows[header]);
        // After a bad header no row is checked, as its fields could not be located.
        for (std::size_t i = header + 1; headerOk && i < table.rows.size(); ++i)
            checkRow(table.rows[i]);
    }
    // A reader may deliver rows and then fail; those rows have been checked by now, and the
    // failures are added to what was found in them.
    for (const Finding &f : table.failures)
        add(f.severity, f.line, f.column, f.message);
    // After a failure nothing is said about the file being empty, since the rows may simply not
    // have been reached.
    if (failed) {
    } else if (m_headerLine == 0) {
        add(Severity::Error, 0, 0,
            fill("文件中没有内容：应有表头（%1）和至少一条记录", {kExpectedColumns}));
    } else if (headerOk && m_dataRows == 0) {
        add(Severity::Error, m_headerLine, 0, "只有表头，没有任何考生记录");
    }
    if (headerOk) {
        noteColumns(table);
        // With only part of the file read, a confirmed number further down would be called absent.
        if (!failed)
            checkConfirmations();
    }
    // This and the message completed below use saved indices, so both must come before the sort.
    noteNumericIds();

    if (m_tooManyFinding) {
        m_result.findings[*m_tooManyFinding].message =
            tooManyRecords(m_recordCount) +
            fill("（本行是第 %1 条，从这里起超出）", {num(kMaxRecords + 1)});
    }
    std::stable_sort(m_result.findings.begin(), m_result.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    return std::move(m_result);
}

} // namespace

bool IntakeResult::hasErrors() const
{
    return errorCount() > 0;
}

int IntakeResult::errorCount() const
{
    // Includes the errors that add only counted, so a full list cannot make a bad file look
    // acceptable to hasErrors.
    return unlistedErrors +
           int(std::count_if(findings.begin(), findings.end(),
                             [](const Finding &f) { return f.severity == Severity::Error; }));
}

int IntakeResult::warningCount() const
{
    return unlistedWarnings +
           int(std::count_if(findings.begin(), findings.end(),
                             [](const Finding &f) { return f.severity == Severity::Warning; }));
}

// A fresh Intake for each call, so nothing carries over from one file to the next.
IntakeResult checkRoster(std::string_view fileBytes, const IntakeOptions &options)
{
    return Intake(options).run(fileBytes);
}

std::string formatFinding(std::string_view fileName, const Finding &finding, bool spreadsheet)
{
    std::string where(fileName);
    if (spreadsheet && finding.line > 0) {
        where += ":第 " + std::to_string(finding.line) + " 行";
        if (finding.column > 0)
            where += " " + table::cellName(finding.line, finding.column);
    } else if (finding.line > 0) {
        where += ":" + std::to_string(finding.line);
        if (finding.column > 0)
            where += ":" + std::to_string(finding.column);
    }
    return where + ": " + std::string(severityName(finding.severity)) + ": " + finding.message;
}

std::string_view severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "错误";
    case Severity::Warning:
        return "警告";
    case Severity::Note:
        return "提示";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace roster
