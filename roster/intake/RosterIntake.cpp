#include "roster/intake/RosterIntake.h"

#include "roster/intake/CellChecks.h"
#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/Format.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/TextPair.h"
#include "roster/intake/Utf.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace roster {

namespace {

using csv::Cell;
using namespace cells;

// Far beyond any real roster; keeps line numbers in an int and memory sane.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

constexpr std::string_view kExpectedColumns = "身份证号、准考证号、姓名、成绩";

std::string num(long long n)
{
    return std::to_string(n);
}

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
    const bool numberLike =
        std::count_if(text.begin(), text.end(), [](char16_t c) { return isAsciiDigit(c); }) >= 4;
    return shown(numberLike ? IdField : ScoreField, text);
}

std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : std::string(separator)) + p;
    return out;
}

class Intake
{
public:
    explicit Intake(const IntakeOptions &options)
        : m_options(options)
        , m_confirmed(options.confirmedIds.begin(), options.confirmedIds.end())
    {}

    IntakeResult run(std::string_view bytes);

private:
    void add(Severity severity, int line, int column, std::string message);
    bool readHeader(const std::vector<Cell> &cells, const std::string &utf8Note);
    void checkRow(const std::vector<Cell> &cells);
    void checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                         std::array<bool, kFields> &eligible, std::vector<Finding> &found);
    void checkConfirmations();
    void noteNumericIds();

    IntakeOptions m_options;
    IntakeResult m_result;
    std::array<int, kFields> m_index{-1, -1, -1, -1};
    int m_headerLine = 0;
    int m_headerCells = 0;
    int m_dataRows = 0;
    int m_recordCount = 0;
    std::optional<std::size_t> m_tooManyFinding;
    std::unordered_map<std::u16string, int> m_idLines;
    std::unordered_map<std::u16string, int> m_ticketLines;
    std::unordered_map<TextPair, int, TextPairHash> m_pairLines;
    std::unordered_set<std::u16string> m_confirmed;
    std::unordered_set<std::u16string> m_confirmedSeen;
    bool m_gb18030 = false;
    int m_numericIdLine = 0;                  // first line whose ID cell looks like a number
    std::vector<size_t> m_checkDigitFindings; // listed ones that may owe to that
};

void Intake::add(Severity severity, int line, int column, std::string message)
{
    if (m_result.findings.size() < size_t(kMaxListedFindings)) {
        m_result.findings.push_back({severity, line, column, std::move(message)});
    } else if (severity == Severity::Error) {
        ++m_result.unlistedErrors;
    } else {
        ++m_result.unlistedWarnings;
    }
}

bool Intake::readHeader(const std::vector<Cell> &cells, const std::string &utf8Note)
{
    // Mojibake from a damaged UTF-8 file shows up as a header that is not
    // one; then say where UTF-8 broke.
    const std::string note = utf8Note.empty() ? std::string() : "。" + utf8Note;
    m_headerLine = cells.front().line;
    m_headerCells = int(cells.size());
    std::vector<Finding> notes; // held back until the row is known to be a header
    bool ok = true;
    for (int i = 0; i < m_headerCells; ++i) {
        const Cell &cell = cells[size_t(i)];
        const std::u16string name = trimmed(cell.text);
        int field = -1;
        for (int f = 0; f < kFields; ++f) {
            if (name == fieldNameUtf16(f))
                field = f;
        }
        if (field < 0) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             name.empty() ? fill("第 %1 列的表头为空，已忽略该列", {num(i + 1)})
                                          : fill("第 %1 列%2不是需要的列，已忽略",
                                                 {num(i + 1), shownHeader(name)})});
            continue;
        }
        if (name != cell.text) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             fill("表头「%1」两端有空白字符，已去掉后识别", {fieldName(field)})});
        }
        if (m_index[size_t(field)] >= 0) {
            notes.push_back(
                {Severity::Error, cell.line, cell.column,
                 fill("表头中「%1」出现了两次（第 %2 列和第 %3 列）；每列只能有一个",
                      {fieldName(field), num(m_index[size_t(field)] + 1), num(i + 1)})});
            ok = false;
            continue;
        }
        m_index[size_t(field)] = i;
    }

    std::vector<std::string> missing;
    for (int f = 0; f < kFields; ++f) {
        if (m_index[size_t(f)] < 0)
            missing.push_back(fieldName(f));
    }
    if (missing.size() == size_t(kFields)) {
        // Most likely no header at all: the cells are data, keep them quiet.
        add(Severity::Error, m_headerLine, 0,
            fill("表头缺少必需的列：%1；应有的列为 %2（顺序不限）。"
                 "文件的第一个非空行应为表头",
                 {joined(missing, "、"), kExpectedColumns}) +
                note);
        return false;
    }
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

void Intake::checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                             std::array<bool, kFields> &eligible, std::vector<Finding> &found)
{
    const std::u16string &id = cells[IdField]->text;
    const std::u16string &ticket = cells[TicketField]->text;
    if (id.empty() || ticket.empty())
        return;

    const auto pair = m_pairLines.find({id, ticket});
    if (pair != m_pairLines.end()) {
        const int field = eligible[IdField] ? IdField : TicketField;
        if (eligible[size_t(field)]) {
            found.push_back({m_options.allowDuplicatePairs ? Severity::Warning : Severity::Error,
                             cells[size_t(field)]->line, cells[size_t(field)]->column,
                             fill("身份证号和准考证号都与第 %1 行相同：同一考生出现了两次",
                                  {num(pair->second)})});
        }
    } else {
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

void Intake::checkRow(const std::vector<Cell> &cells)
{
    const int line = cells.front().line;
    if (std::all_of(cells.begin(), cells.end(), [](const Cell &c) { return c.text.empty(); })) {
        add(Severity::Warning, line, 0, "本行所有单元格都为空，已跳过");
        return;
    }
    ++m_dataRows;
    const int count = int(cells.size());
    if (count != m_headerCells) {
        const bool more = count > m_headerCells;
        add(Severity::Error, line, more ? cells[size_t(m_headerCells)].column : 0,
            fill("本行有 %1 个单元格，表头有 %2 列；%3",
                 {num(count), num(m_headerCells),
                  more ? "可能是某个值里有逗号却没有用引号括起"
                       : "可能是少了逗号，或某个值里有换行却没有用引号括起"}));
        return;
    }

    std::array<const Cell *, kFields> fields{};
    for (int f = 0; f < kFields; ++f)
        fields[size_t(f)] = &cells[size_t(m_index[size_t(f)])];

    if (m_confirmed.contains(fields[IdField]->text))
        m_confirmedSeen.insert(fields[IdField]->text);

    const cells::CellRules rules{m_options, m_confirmed, m_gb18030};
    std::vector<Finding> found;
    int checkDigitColumn = 0;             // the ID cell's finding is one for noteNumericIds
    std::array<bool, kFields> eligible{}; // may still be judged a duplicate
    for (int f = 0; f < kFields; ++f) {
        Check c = checkCell(f, fields[size_t(f)]->text, rules);
        if (c.numericId && m_numericIdLine == 0)
            m_numericIdLine = fields[size_t(f)]->line;
        if (c.checkDigit)
            checkDigitColumn = fields[size_t(f)]->column;
        if (!c.found) {
            eligible[size_t(f)] = true;
            continue;
        }
        const bool warning = c.formOnly && !m_options.strict;
        // A warned-about number must still be unique, or the non-strict
        // build would seal two records under one number.
        eligible[size_t(f)] = warning;
        found.push_back({warning ? Severity::Warning : Severity::Error, fields[size_t(f)]->line,
                         fields[size_t(f)]->column, std::move(c.message)});
    }
    checkDuplicates(line, fields, eligible, found);
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    for (Finding &f : found) {
        const size_t listed = m_result.findings.size();
        const int findingLine = f.line;
        const int findingColumn = f.column;
        add(f.severity, f.line, f.column, std::move(f.message));
        if (checkDigitColumn > 0 && findingColumn == checkDigitColumn &&
            findingLine == fields[IdField]->line && m_result.findings.size() > listed)
            m_checkDigitFindings.push_back(listed);
    }

    ++m_recordCount;
    if (m_recordCount <= kMaxRecords) {
        m_result.records.push_back({fields[IdField]->text, fields[TicketField]->text,
                                    fields[NameField]->text, fields[ScoreField]->text, line});
    } else if (m_recordCount == kMaxRecords + 1) {
        // The total is only known at the end; the message is finished then.
        const size_t at = m_result.findings.size();
        add(Severity::Error, line, 0, std::string());
        if (at < m_result.findings.size())
            m_tooManyFinding = at;
    }
}

// A confirmation that matches nothing is most likely a mistyped number, and
// the number it was meant for would still be refused: never let it pass.
void Intake::checkConfirmations()
{
    std::unordered_set<std::u16string> said;
    for (std::size_t i = 0; i < m_options.confirmedIds.size(); ++i) {
        const std::u16string &id = m_options.confirmedIds[i];
        if (!said.insert(id).second)
            continue;
        const std::string which =
            fill("确认的身份证号（SCORE_QUERY_CONFIRMED_IDS 或 --confirm-id）中的第 %1 个%2",
                 {num(long(i) + 1), shown(IdField, id)});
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
    for (const size_t i : m_checkDigitFindings) {
        m_result.findings[i].message +=
            fill("；本文件第 %1 行的身份证号像是被电子表格当成过数字，这个号码也可能因此"
                 "丢了数字（数字格式只保留 15 位有效数字），请对照原始资料核对",
                 {num(m_numericIdLine)});
    }
}

IntakeResult Intake::run(std::string_view bytes)
{
    // Options from code rather than the tools' command line are held to the
    // same ranges.
    const values::Checked<int> decimals =
        values::checkScoreDecimals(std::to_string(m_options.scoreDecimals), values::kOptions);
    const values::Checked<int> scoreMax =
        values::checkScoreMax(std::to_string(m_options.scoreMax), values::kOptions);
    if (!decimals.ok() || !scoreMax.ok()) {
        for (const std::string &message : {decimals.message, scoreMax.message})
            if (!message.empty())
                add(Severity::Error, 0, 0, message);
        return std::move(m_result);
    }
    if (bytes.size() > kMaxFileBytes) {
        add(Severity::Error, 0, 0,
            fill("文件有 %1 字节，超过了 %2 MiB 的上限，不像是考生名单",
                 {std::to_string(bytes.size()), std::to_string(kMaxFileBytes >> 20)}));
        return std::move(m_result);
    }
    const csv::DecodedText decoded = csv::decodeText(bytes);
    if (!decoded.ok()) {
        add(Severity::Error, decoded.error.line, decoded.error.column, decoded.error.message);
        return std::move(m_result);
    }
    m_result.encoding = decoded.encoding;
    m_gb18030 = decoded.encoding == "GB18030";

    csv::CsvReader reader(decoded.text);
    std::vector<Cell> cells;
    bool headerOk = false;
    if (reader.readRow(cells)) {
        headerOk = readHeader(cells, decoded.utf8Note);
        while (headerOk && reader.readRow(cells))
            checkRow(cells);
    }
    if (reader.failed()) {
        add(Severity::Error, reader.error().line, reader.error().column, reader.error().message);
    } else if (m_headerLine == 0) {
        add(Severity::Error, 0, 0,
            fill("文件中没有内容：应有表头（%1）和至少一条记录", {kExpectedColumns}));
    } else if (headerOk && m_dataRows == 0) {
        add(Severity::Error, m_headerLine, 0, "只有表头，没有任何考生记录");
    }
    if (headerOk && !reader.failed())
        checkConfirmations();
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

IntakeResult checkRoster(std::string_view fileBytes, const IntakeOptions &options)
{
    return Intake(options).run(fileBytes);
}

std::string formatFinding(std::string_view fileName, const Finding &finding)
{
    std::string where(fileName);
    if (finding.line > 0) {
        where += ":" + std::to_string(finding.line);
        if (finding.column > 0)
            where += ":" + std::to_string(finding.column);
    }
    return where + (finding.severity == Severity::Error ? ": 错误: " : ": 警告: ") +
           finding.message;
}

} // namespace roster
