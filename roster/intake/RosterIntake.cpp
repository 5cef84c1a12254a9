#include "roster/intake/RosterIntake.h"

#include "roster/intake/CellChecks.h"
#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Sealer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace roster {

namespace {

using csv::Cell;
using namespace cells;

// Far beyond any real roster; keeps line numbers in an int and memory sane.
constexpr qsizetype kMaxFileBytes = qsizetype(256) << 20;

QString expectedColumns()
{
    return QStringLiteral("身份证号、准考证号、姓名、成绩");
}

QString trimmed(QStringView v)
{
    qsizetype from = 0;
    qsizetype to = v.size();
    while (from < to && csv::isWhiteSpace(v[from].unicode()))
        ++from;
    while (to > from && csv::isWhiteSpace(v[to - 1].unicode()))
        --to;
    return v.sliced(from, to - from).toString();
}

// A header cell in a message; headers are not personal data, but a file
// without a header has data there, so anything number-like is masked.
QString shownHeader(const QString &text)
{
    const bool numberLike = std::count_if(text.begin(), text.end(),
                                          [](QChar c) { return isAsciiDigit(c.unicode()); }) >= 4;
    return shown(numberLike ? IdField : ScoreField, text);
}

class Intake
{
public:
    explicit Intake(const IntakeOptions &options)
        : m_options(options)
    {
        for (const QString &id : options.confirmedIds)
            m_confirmed.insert(id);
    }

    IntakeResult run(const QByteArray &bytes);

private:
    void add(Severity severity, int line, int column, const QString &message);
    bool readHeader(const std::vector<Cell> &cells, const QString &utf8Note);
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
    qsizetype m_tooManyFinding = -1;
    QHash<QString, int> m_idLines;
    QHash<QString, int> m_ticketLines;
    QHash<std::pair<QString, QString>, int> m_pairLines;
    QSet<QString> m_confirmed;
    QSet<QString> m_confirmedSeen;
    bool m_gb18030 = false;
    int m_numericIdLine = 0;                  // first line whose ID cell looks like a number
    std::vector<size_t> m_checkDigitFindings; // listed ones that may owe to that
};

void Intake::add(Severity severity, int line, int column, const QString &message)
{
    if (m_result.findings.size() < size_t(kMaxListedFindings)) {
        m_result.findings.push_back({severity, line, column, message});
    } else if (severity == Severity::Error) {
        ++m_result.unlistedErrors;
    } else {
        ++m_result.unlistedWarnings;
    }
}

bool Intake::readHeader(const std::vector<Cell> &cells, const QString &utf8Note)
{
    // Mojibake from a damaged UTF-8 file shows up as a header that is not
    // one; then say where UTF-8 broke.
    const QString note = utf8Note.isEmpty() ? QString() : QStringLiteral("。") + utf8Note;
    m_headerLine = cells.front().line;
    m_headerCells = int(cells.size());
    std::vector<Finding> notes; // held back until the row is known to be a header
    bool ok = true;
    for (int i = 0; i < m_headerCells; ++i) {
        const Cell &cell = cells[size_t(i)];
        const QString name = trimmed(cell.text);
        int field = -1;
        for (int f = 0; f < kFields; ++f) {
            if (name == fieldName(f))
                field = f;
        }
        if (field < 0) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             name.isEmpty()
                                 ? QStringLiteral("第 %1 列的表头为空，已忽略该列").arg(i + 1)
                                 : QStringLiteral("第 %1 列%2不是需要的列，已忽略")
                                       .arg(i + 1)
                                       .arg(shownHeader(name))});
            continue;
        }
        if (name != cell.text) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             QStringLiteral("表头「%1」两端有空白字符，已去掉后识别").arg(name)});
        }
        if (m_index[size_t(field)] >= 0) {
            notes.push_back(
                {Severity::Error, cell.line, cell.column,
                 QStringLiteral("表头中「%1」出现了两次（第 %2 列和第 %3 列）；每列只能有一个")
                     .arg(name)
                     .arg(m_index[size_t(field)] + 1)
                     .arg(i + 1)});
            ok = false;
            continue;
        }
        m_index[size_t(field)] = i;
    }

    QStringList missing;
    for (int f = 0; f < kFields; ++f) {
        if (m_index[size_t(f)] < 0)
            missing << fieldName(f);
    }
    if (missing.size() == kFields) {
        // Most likely no header at all: the cells are data, keep them quiet.
        add(Severity::Error, m_headerLine, 0,
            QStringLiteral("表头缺少必需的列：%1；应有的列为 %2（顺序不限）。"
                           "文件的第一个非空行应为表头")
                    .arg(missing.join(u'、'), expectedColumns()) +
                note);
        return false;
    }
    for (const Finding &f : notes)
        add(f.severity, f.line, f.column, f.message);
    if (!missing.isEmpty()) {
        add(Severity::Error, m_headerLine, 0,
            QStringLiteral("表头缺少必需的列：%1；应有的列为 %2（顺序不限）")
                    .arg(missing.join(u'、'), expectedColumns()) +
                note);
        ok = false;
    }
    return ok;
}

void Intake::checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                             std::array<bool, kFields> &eligible, std::vector<Finding> &found)
{
    const QString &id = cells[IdField]->text;
    const QString &ticket = cells[TicketField]->text;
    if (id.isEmpty() || ticket.isEmpty())
        return;

    const auto pair = m_pairLines.constFind({id, ticket});
    if (pair != m_pairLines.constEnd()) {
        const int field = eligible[IdField] ? IdField : TicketField;
        if (eligible[size_t(field)]) {
            found.push_back(
                {m_options.allowDuplicatePairs ? Severity::Warning : Severity::Error,
                 cells[size_t(field)]->line, cells[size_t(field)]->column,
                 QStringLiteral("身份证号和准考证号都与第 %1 行相同：同一考生出现了两次")
                     .arg(*pair)});
        }
    } else {
        const auto sameId = m_idLines.constFind(id);
        if (sameId != m_idLines.constEnd() && eligible[IdField]) {
            found.push_back(
                {Severity::Error, cells[IdField]->line, cells[IdField]->column,
                 QStringLiteral("身份证号与第 %1 行重复（准考证号不同）").arg(*sameId)});
        }
        const auto sameTicket = m_ticketLines.constFind(ticket);
        if (sameTicket != m_ticketLines.constEnd() && eligible[TicketField]) {
            found.push_back(
                {Severity::Error, cells[TicketField]->line, cells[TicketField]->column,
                 QStringLiteral("准考证号与第 %1 行重复（身份证号不同）").arg(*sameTicket)});
        }
        m_pairLines.insert({id, ticket}, line);
    }
    if (!m_idLines.contains(id))
        m_idLines.insert(id, line);
    if (!m_ticketLines.contains(ticket))
        m_ticketLines.insert(ticket, line);
}

void Intake::checkRow(const std::vector<Cell> &cells)
{
    const int line = cells.front().line;
    if (std::all_of(cells.begin(), cells.end(), [](const Cell &c) { return c.text.isEmpty(); })) {
        add(Severity::Warning, line, 0, QStringLiteral("本行所有单元格都为空，已跳过"));
        return;
    }
    ++m_dataRows;
    const int count = int(cells.size());
    if (count != m_headerCells) {
        const bool more = count > m_headerCells;
        add(Severity::Error, line, more ? cells[size_t(m_headerCells)].column : 0,
            QStringLiteral("本行有 %1 个单元格，表头有 %2 列；%3")
                .arg(count)
                .arg(m_headerCells)
                .arg(more ? QStringLiteral("可能是某个值里有逗号却没有用引号括起")
                          : QStringLiteral("可能是少了逗号，或某个值里有换行却没有用引号括起")));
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
        const Check c = checkCell(f, fields[size_t(f)]->text, rules);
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
                         fields[size_t(f)]->column, c.message});
    }
    checkDuplicates(line, fields, eligible, found);
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    for (const Finding &f : found) {
        const size_t listed = m_result.findings.size();
        add(f.severity, f.line, f.column, f.message);
        if (checkDigitColumn > 0 && f.column == checkDigitColumn &&
            f.line == fields[IdField]->line && m_result.findings.size() > listed)
            m_checkDigitFindings.push_back(listed);
    }

    ++m_recordCount;
    if (m_recordCount <= kMaxRecords) {
        m_result.records.push_back({fields[IdField]->text, fields[TicketField]->text,
                                    fields[NameField]->text, fields[ScoreField]->text, line});
    } else if (m_recordCount == kMaxRecords + 1) {
        // The total is only known at the end; the message is finished then.
        m_tooManyFinding = qsizetype(m_result.findings.size());
        add(Severity::Error, line, 0, QString());
        if (m_tooManyFinding >= qsizetype(m_result.findings.size()))
            m_tooManyFinding = -1;
    }
}

// A confirmation that matches nothing is most likely a mistyped number, and
// the number it was meant for would still be refused: never let it pass.
void Intake::checkConfirmations()
{
    QSet<QString> said;
    for (qsizetype i = 0; i < m_options.confirmedIds.size(); ++i) {
        const QString &id = m_options.confirmedIds[i];
        if (said.contains(id))
            continue;
        said.insert(id);
        const QString which =
            QStringLiteral(
                "确认的身份证号（SCORE_QUERY_CONFIRMED_IDS 或 --confirm-id）中的第 %1 个%2")
                .arg(i + 1)
                .arg(shown(IdField, id));
        const std::string problem = values::confirmedIdProblem(id.toStdString());
        if (!problem.empty()) {
            add(Severity::Error, 0, 0, which + QString::fromStdString(problem));
        } else if (!m_confirmedSeen.contains(id)) {
            add(Severity::Error, 0, 0,
                which + QStringLiteral("不在名单中：确认的号码要与名单里的一字不差；"
                                       "请检查是否抄错了号码"));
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
            QStringLiteral("；本文件第 %1 行的身份证号像是被电子表格当成过数字，这个号码也可能因此"
                           "丢了数字（数字格式只保留 15 位有效数字），请对照原始资料核对")
                .arg(m_numericIdLine);
    }
}

IntakeResult Intake::run(const QByteArray &bytes)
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
                add(Severity::Error, 0, 0, QString::fromStdString(message));
        return std::move(m_result);
    }
    if (bytes.size() > kMaxFileBytes) {
        add(Severity::Error, 0, 0,
            QStringLiteral("文件有 %1 字节，超过了 %2 MiB 的上限，不像是考生名单")
                .arg(bytes.size())
                .arg(kMaxFileBytes >> 20));
        return std::move(m_result);
    }
    const csv::DecodedText decoded = csv::decodeText(bytes);
    if (!decoded.ok()) {
        add(Severity::Error, decoded.error.line, decoded.error.column, decoded.error.message);
        return std::move(m_result);
    }
    m_result.encoding = decoded.encoding;
    m_gb18030 = decoded.encoding == QStringLiteral("GB18030");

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
            QStringLiteral("文件中没有内容：应有表头（%1）和至少一条记录").arg(expectedColumns()));
    } else if (headerOk && m_dataRows == 0) {
        add(Severity::Error, m_headerLine, 0, QStringLiteral("只有表头，没有任何考生记录"));
    }
    if (headerOk && !reader.failed())
        checkConfirmations();
    noteNumericIds();

    if (m_tooManyFinding >= 0) {
        m_result.findings[size_t(m_tooManyFinding)].message =
            tooManyRecords(m_recordCount) +
            QStringLiteral("（本行是第 %1 条，从这里起超出）").arg(kMaxRecords + 1);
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

IntakeResult checkRoster(const QByteArray &fileBytes, const IntakeOptions &options)
{
    return Intake(options).run(fileBytes);
}

QString formatFinding(const QString &fileName, const Finding &finding)
{
    QString where = fileName;
    if (finding.line > 0) {
        where += QStringLiteral(":%1").arg(finding.line);
        if (finding.column > 0)
            where += QStringLiteral(":%1").arg(finding.column);
    }
    const QString severity =
        finding.severity == Severity::Error ? QStringLiteral("错误") : QStringLiteral("警告");
    return QStringLiteral("%1: %2: %3").arg(where, severity, finding.message);
}

} // namespace roster
