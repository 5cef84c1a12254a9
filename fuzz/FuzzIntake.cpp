// libFuzzer target: arbitrary bytes through the roster intake (decoding, CSV
// splitting, every check) in strict, non-strict and duplicate-pair mode, and
// in a mode with declared score values and confirmed IDs drawn from the
// input, and through the formatting and masking of what comes out. Besides what the
// sanitizers catch, it checks what must hold for any file; a violation says
// what broke and aborts, so libFuzzer keeps the input.
#include "roster/intake/CsvReader.h"
#include "roster/intake/Masking.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "roster/sheet/FileKind.h"
#include "tests/support/IntakeQt.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using namespace roster;
using namespace testsupport;

namespace {

[[noreturn]] void violated(int line, const char *what, const QString &detail)
{
    std::fprintf(stderr, "FuzzIntake.cpp:%d: invariant violated: %s\n", line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

#define CHECK_DETAIL(cond, detail)                                                                 \
    do {                                                                                           \
        if (!(cond))                                                                               \
            violated(__LINE__, #cond, (detail));                                                   \
    } while (false)
#define CHECK(cond) CHECK_DETAIL(cond, QString())

const QByteArray kBom("\xEF\xBB\xBF");
const QString kFileName = QStringLiteral("名单.csv");

// Characters as the intake counts them: a high surrogate followed by a low
// one is one character; any other unit, paired or not, is one too.
std::vector<char32_t> codePoints(QStringView s)
{
    std::vector<char32_t> out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar u = s[i];
        if (u.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(u, s[i + 1]));
            ++i;
        } else {
            out.push_back(u.unicode());
        }
    }
    return out;
}

bool wellFormed(QStringView s)
{
    const std::vector<char32_t> cps = codePoints(s);
    return std::none_of(cps.begin(), cps.end(),
                        [](char32_t c) { return c >= 0xD800 && c < 0xE000; });
}

// Line breaks as the reader takes them: CRLF, LF or a lone CR.
template <typename Text> int lineBreaks(const Text &text, qsizetype end)
{
    int n = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++n;
    }
    return n;
}

// Prefixing an ASCII letter keeps validity and stops Qt from eating a BOM.
bool validUtf8(QByteArrayView bytes)
{
    const QByteArray probe = 'a' + bytes.toByteArray();
    return QString::fromUtf8(probe).toUtf8() == probe;
}

bool isAsciiDigits(QStringView s)
{
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// 17 digits and a digit, X or x: a number that must never reach a log whole.
bool isIdShaped(QStringView v)
{
    return v.size() == 18 && isAsciiDigits(v.first(17)) &&
           (isAsciiDigits(v.sliced(17)) || v[17] == u'X' || v[17] == u'x');
}

// ISO 7064 MOD 11-2, written from the weights 2^k mod 11 rather than a table.
QChar checkCharacterOf(QStringView first17)
{
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17[i].unicode() - u'0') * ((1 << (17 - i)) % 11);
    const int value = (12 - sum % 11) % 11;
    return value == 10 ? QChar(u'X') : QChar(char16_t(u'0' + value));
}

int countOf(QStringView s, QChar c)
{
    return int(std::count(s.begin(), s.end(), c));
}

// The decoder's answer in Qt's terms, for the checks below.
struct Decoded
{
    QString text;
    QString encoding;
    QString utf8Note;
    struct
    {
        int line = 0;
        int column = 0;
        qsizetype byteOffset = 0;
        QString message;
    } error;

    bool ok() const { return !encoding.isEmpty(); }
};

Decoded decoded(const QByteArray &bytes)
{
    const csv::DecodedText d = csv::decodeText(bytesOf(bytes));
    Decoded out;
    out.text = qs(d.text);
    out.encoding = qs(d.encoding);
    out.utf8Note = qs(d.utf8Note);
    out.error.line = d.error.line;
    out.error.column = d.error.column;
    out.error.byteOffset = qsizetype(d.error.byteOffset);
    out.error.message = qs(d.error.message);
    return out;
}

QStringList confirmedOf(const IntakeOptions &options)
{
    QStringList out;
    for (const std::u16string &id : options.confirmedIds)
        out << qs(id);
    return out;
}

// Masking keeps the length in characters, only ever replaces characters by
// '*', hides at least one, and for real-length numbers keeps 6 + 4.
void checkMask(const QString &value)
{
    const QString masked = qs(maskIdCard(u16(value)));
    const std::vector<char32_t> in = codePoints(value);
    const std::vector<char32_t> out = codePoints(masked);
    CHECK_DETAIL(out.size() == in.size(), masked);
    bool hidden = false;
    for (size_t i = 0; i < in.size(); ++i) {
        CHECK(out[i] == in[i] || out[i] == '*');
        hidden = hidden || out[i] == '*';
    }
    CHECK_DETAIL(in.empty() || hidden, masked);
    if (in.size() >= 15) {
        for (size_t i = 0; i < in.size(); ++i) {
            const bool kept = i < 6 || i >= in.size() - 4;
            CHECK(out[i] == (kept ? in[i] : U'*'));
        }
    }
}

Decoded checkDecoding(const QByteArray &bytes)
{
    int multi = -1;
    const std::optional<std::size_t> firstBad = csv::firstInvalidUtf8(bytesOf(bytes), &multi);
    const qsizetype bad = firstBad ? qsizetype(*firstBad) : -1;
    CHECK((bad < 0) == validUtf8(bytes));
    CHECK(bad < bytes.size());
    if (bad >= 0) {
        CHECK(validUtf8(bytes.first(bad)));
        CHECK(!validUtf8(bytes.first(std::min(bad + 4, bytes.size()))));
        const QString before = QString::fromUtf8(QByteArray('a' + bytes.first(bad)));
        const std::vector<char32_t> cps = codePoints(before);
        CHECK(multi == std::count_if(cps.begin(), cps.end(), [](char32_t c) { return c >= 0x80; }));
    }

    const bool bom = bytes.startsWith(kBom);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const Decoded d = decoded(bytes);
    if (d.ok()) {
        CHECK(!utf16);
        CHECK(wellFormed(d.text));
        CHECK((d.encoding == QStringLiteral("UTF-8 (BOM)")) == bom);
        CHECK(d.utf8Note.isEmpty() || d.encoding == QStringLiteral("GB18030"));
        if (bom) {
            // Qt drops a second BOM right after the first; either way no
            // other character may change.
            const QByteArray body = bytes.sliced(3);
            const QByteArray back = d.text.toUtf8();
            CHECK(back == body || (body.startsWith(kBom) && back == body.sliced(3)));
        } else if (d.encoding == QStringLiteral("UTF-8")) {
            CHECK(bad < 0);
            CHECK(d.text.toUtf8() == bytes);
        } else {
            CHECK_DETAIL(d.encoding == QStringLiteral("GB18030"), d.encoding);
            CHECK(bad >= 0);
            CHECK(d.text.size() <= bytes.size());
            // These bytes never stand inside a GB18030 multi-byte sequence,
            // so decoding must keep every one of them.
            for (const char c : {'\n', '\r', '"', ','})
                CHECK(countOf(d.text, QLatin1Char(c)) == int(bytes.count(c)));
        }
    } else {
        CHECK(d.encoding.isEmpty() && d.text.isEmpty());
        CHECK(!d.error.message.isEmpty());
        CHECK(d.error.byteOffset >= 0 && d.error.byteOffset < bytes.size());
        CHECK(d.error.line == 1 + lineBreaks(bytes, d.error.byteOffset));
        CHECK(d.error.column >= 0 && d.error.column <= d.error.byteOffset + 1);
        if (utf16)
            CHECK(d.error.byteOffset == 0 && d.error.line == 1 && d.error.column == 1);
        else if (!bom)
            CHECK(bad >= 0);
    }
    return d;
}

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// Cells come in reading order with sane places, unquoted cells hold no
// syntax, and writing the rows back fully quoted reads back the same.
void checkCsv(const QString &text)
{
    const std::u16string units = u16(text);
    csv::CsvReader reader(units);
    std::vector<csv::Cell> cells;
    std::vector<QStringList> rows;
    const int lastLine = 1 + lineBreaks(text, text.size());
    std::pair<int, int> last{0, 0};
    while (reader.readRow(cells)) {
        CHECK(!cells.empty());
        QStringList row;
        for (const csv::Cell &c : cells) {
            CHECK(c.line >= 1 && c.line <= lastLine && c.column >= 1);
            CHECK(c.column <= text.size() + 1);
            CHECK(std::pair(c.line, c.column) > last);
            last = {c.line, c.column};
            if (!c.quoted) {
                for (const char16_t ch : {u'"', u',', u'\r', u'\n'})
                    CHECK(c.text.find(ch) == std::u16string::npos);
            }
            row << qs(c.text);
        }
        rows.push_back(row);
    }
    CHECK(!reader.readRow(cells) && cells.empty());
    if (reader.failed()) {
        const csv::CsvError &e = reader.error();
        CHECK(e.line >= 1 && e.line <= lastLine && e.column >= 1 && !e.message.empty());
        return;
    }

    QString written;
    for (const QStringList &row : rows) {
        QStringList cellsOut;
        for (const QString &cell : row)
            cellsOut << quoted(cell);
        written += cellsOut.join(u',') + u'\n';
    }
    const std::u16string writtenUnits = u16(written);
    csv::CsvReader again(writtenUnits);
    size_t n = 0;
    while (again.readRow(cells)) {
        CHECK(n < rows.size());
        CHECK(cells.size() == size_t(rows[n].size()));
        for (size_t i = 0; i < cells.size(); ++i)
            CHECK(cells[i].quoted && qs(cells[i].text) == rows[n][qsizetype(i)]);
        ++n;
    }
    CHECK(!again.failed() && n == rows.size());
}

bool isWhiteSpaceIn(QStringView s)
{
    const std::vector<char32_t> cps = codePoints(s);
    return std::any_of(cps.begin(), cps.end(), csv::isWhiteSpace);
}

// A score as the options declare it, in every mode: 0, 缺考, or a number
// without leading or trailing zeros, at most `scoreDecimals` decimals, from
// 1 to the full mark.
bool isDeclaredScore(const QString &v, const IntakeOptions &o)
{
    if (v == QStringLiteral("0") || v == QStringLiteral("缺考"))
        return true;
    static const QRegularExpression forms[values::kMaxScoreDecimals + 1] = {
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,3}$")),
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,3}(\\.[1-9])?$")),
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,3}(\\.[0-9]?[1-9])?$")),
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,3}(\\.[0-9]{0,2}[1-9])?$")),
    };
    if (!forms[o.scoreDecimals].match(v).hasMatch())
        return false;
    // Exact in thousandths: at most 4 + 3 digits.
    const qsizetype dot = v.indexOf(u'.');
    const qint64 whole = v.first(dot < 0 ? v.size() : dot).toLongLong();
    const QString decimals = dot < 0 ? QString() : v.sliced(dot + 1);
    const qint64 thousandths = whole * 1000 + decimals.leftJustified(3, u'0').toLongLong();
    return thousandths >= 1000 && thousandths <= qint64(o.scoreMax) * 1000;
}

// What a save in an encoding that cannot hold a character leaves of it.
bool holdsLostCharacter(const QString &v)
{
    return v.contains(u'?') || v.contains(QChar(0xFF1F)) || v.contains(QChar(0xFFFD));
}

// Digits, punctuation other than the dots of minority names, and symbols:
// never part of a name in any build.
bool isNonNameCharacter(char32_t c)
{
    if (c == 0xB7 || c == 0x2022 || c == 0x2027 || c == 0x30FB || c == 0xFF65)
        return false;
    const QChar::Category k = QChar::category(c);
    return QChar::isDigit(c) || QChar::isPunct(c) || QChar::isSymbol(c) ||
           k == QChar::Number_Other || k == QChar::Other_Control || k == QChar::Other_Format ||
           k == QChar::Other_Surrogate;
}

// What a roster without errors must look like: every record will be sealed.
void checkAccepted(const QtIntake &r, const IntakeOptions &options, const QString &text)
{
    const QStringList confirmedIds = confirmedOf(options);
    const QSet<QString> confirmed(confirmedIds.begin(), confirmedIds.end());
    QSet<QString> ids;
    CHECK(!r.records.empty() && r.records.size() <= size_t(kMaxRecords));
    QHash<QString, QString> ticketOfId;
    QHash<QString, QString> idOfTicket;
    int lastLine = 1;
    for (const QtRecord &rec : r.records) {
        CHECK(rec.line > lastLine);
        lastLine = rec.line;
        const QString &id = rec.idCard;
        CHECK_DETAIL(isIdShaped(id) && id[17] != u'x', id);
        const QDate birth(id.sliced(6, 4).toInt(), id.sliced(10, 2).toInt(),
                          id.sliced(12, 2).toInt());
        CHECK(birth.isValid() && birth.year() >= 1900 && birth.year() <= 2024);
        CHECK(id[17] == checkCharacterOf(QStringView(id).first(17)));
        CHECK(text.contains(id));
        // A number a spreadsheet may have rounded is sealed only when the
        // office has said it is right.
        CHECK_DETAIL(!id.endsWith(QStringLiteral("000")) || confirmed.contains(id), id);
        ids.insert(id);
        for (const QString *v : {&rec.ticket, &rec.name, &rec.score})
            CHECK(!v->isEmpty() && !isWhiteSpaceIn(*v));
        for (const QString *v : {&rec.idCard, &rec.ticket, &rec.name, &rec.score})
            CHECK_DETAIL(!holdsLostCharacter(*v), *v);
        CHECK_DETAIL(isDeclaredScore(rec.score, options), rec.score);
        for (const char32_t c : codePoints(rec.name))
            CHECK_DETAIL(!isNonNameCharacter(c), rec.name);
        // A ticket the candidate cannot type is never sealed, in any mode.
        CHECK_DETAIL(rec.ticket.size() == 11 && isAsciiDigits(rec.ticket), rec.ticket);
        CHECK(text.contains(rec.ticket));
        if (options.strict) {
            const std::vector<char32_t> name = codePoints(rec.name);
            CHECK(name.size() >= 2 && name.size() <= 4);
            for (const char32_t c : name)
                CHECK(c >= 0x4E00 && c <= 0x9FFF);
        }
        // One number, one candidate: otherwise the lookup could not tell
        // tell two records from each other.
        if (options.allowDuplicatePairs) {
            CHECK(ticketOfId.value(id, rec.ticket) == rec.ticket);
            CHECK(idOfTicket.value(rec.ticket, id) == id);
        } else {
            CHECK(!ticketOfId.contains(id) && !idOfTicket.contains(rec.ticket));
        }
        ticketOfId.insert(id, rec.ticket);
        idOfTicket.insert(rec.ticket, id);
    }
    // Every confirmation stands for a number of the roster that needs one.
    for (const QString &c : confirmed)
        CHECK_DETAIL(c.endsWith(QStringLiteral("000")) && ids.contains(c), c);
}

// No finding may show an ID-card number of a record, or a confirmed one,
// whole. Numbers that also stand in a cell printed as it is (a score) are
// left out: there the file itself put them.
void checkNoIdShown(const QtIntake &r, const IntakeOptions &options, const QStringList &formatted)
{
    if (r.records.size() >= size_t(kMaxRecords))
        return; // later rows' cells are no longer listed
    QStringList others;
    for (const QtRecord &rec : r.records)
        others << rec.ticket << rec.name << rec.score;
    QStringList ids = confirmedOf(options);
    for (const QtRecord &rec : r.records)
        ids << rec.idCard;
    for (const QString &id : ids) {
        if (!isIdShaped(id))
            continue;
        if (std::any_of(others.begin(), others.end(),
                        [&](const QString &o) { return o.contains(id); }))
            continue;
        for (const QString &line : formatted)
            CHECK_DETAIL(!line.contains(id), line);
    }
}

QString expectedFormat(const QtFinding &f)
{
    QString where = kFileName;
    if (f.line > 0)
        where += u':' + QString::number(f.line);
    if (f.line > 0 && f.column > 0)
        where += u':' + QString::number(f.column);
    const QString severity = f.severity == Severity::Error     ? QStringLiteral("错误")
                             : f.severity == Severity::Warning ? QStringLiteral("警告")
                                                               : QStringLiteral("提示");
    return where + QStringLiteral(": ") + severity + QStringLiteral(": ") + f.message;
}

// `masks`: also mask every message and value. The other modes' messages and
// records are compared with strict's, so once is enough.
void checkResult(const QByteArray &bytes, const Decoded &decoded, const QtIntake &r,
                 const IntakeOptions &options, bool masks)
{
    const int lastLine = 1 + lineBreaks(bytes, bytes.size());
    // Notes say what the intake did and are never cut off.
    const auto listed = std::count_if(r.findings.begin(), r.findings.end(), [](const QtFinding &f) {
        return f.severity != Severity::Note;
    });
    CHECK(listed <= kMaxListedFindings);
    CHECK(r.unlistedErrors >= 0 && r.unlistedWarnings >= 0);
    if (r.unlistedErrors + r.unlistedWarnings > 0)
        CHECK(listed == kMaxListedFindings);

    QStringList formatted;
    int previousLine = 0;
    for (const QtFinding &f : r.findings) {
        CHECK(f.severity == Severity::Error || f.severity == Severity::Warning ||
              f.severity == Severity::Note);
        CHECK(f.line >= previousLine);
        previousLine = f.line;
        CHECK(f.line >= 0 && f.line <= lastLine);
        CHECK(f.column >= 0 && f.column <= bytes.size() + 1);
        CHECK(f.line > 0 || f.column == 0);
        CHECK(!f.message.isEmpty());
        const QString line = formatFinding(kFileName, f);
        CHECK_DETAIL(line == expectedFormat(f), line);
        if (masks)
            checkMask(f.message);
        formatted << line;
    }

    CHECK(r.encoding == decoded.encoding);
    if (!decoded.ok()) {
        CHECK(r.findings.size() == 1 && r.records.empty());
        const QtFinding &f = r.findings.front();
        CHECK(f.severity == Severity::Error && f.line == decoded.error.line &&
              f.column == decoded.error.column && f.message == decoded.error.message);
    }
    for (const QtRecord &rec : r.records) {
        if (!masks)
            break;
        for (const QString *v : {&rec.idCard, &rec.ticket, &rec.name, &rec.score})
            checkMask(*v);
    }
    checkNoIdShown(r, options, formatted);
    if (!r.hasErrors())
        checkAccepted(r, options, decoded.text);
}

bool sameRecords(const QtIntake &a, const QtIntake &b)
{
    return std::equal(a.records.begin(), a.records.end(), b.records.begin(), b.records.end(),
                      [](const QtRecord &x, const QtRecord &y) {
                          return x.idCard == y.idCard && x.ticket == y.ticket && x.name == y.name &&
                                 x.score == y.score && x.line == y.line;
                      });
}

QString keyOf(const QtFinding &f)
{
    return QStringLiteral("%1:%2:").arg(f.line).arg(f.column) + f.message;
}

// Non-strict only turns form findings into warnings, and may then also see
// duplicates among those values; it never drops or rewords a finding.
void compareLenient(const QtIntake &strict, const QtIntake &lenient)
{
    CHECK(strict.encoding == lenient.encoding);
    CHECK(sameRecords(strict, lenient));
    CHECK(lenient.errorCount() <= strict.errorCount());
    CHECK(strict.findings.size() + size_t(strict.unlistedErrors + strict.unlistedWarnings) <=
          lenient.findings.size() + size_t(lenient.unlistedErrors + lenient.unlistedWarnings));
    if (!strict.hasErrors()) {
        CHECK(lenient.findings.size() == strict.findings.size());
        for (size_t i = 0; i < strict.findings.size(); ++i) {
            CHECK(keyOf(strict.findings[i]) == keyOf(lenient.findings[i]));
            CHECK(strict.findings[i].severity == lenient.findings[i].severity);
        }
    }
    if (lenient.unlistedErrors + lenient.unlistedWarnings > 0)
        return; // then not every finding is there to compare
    QHash<QString, std::vector<Severity>> open;
    for (const QtFinding &f : lenient.findings)
        open[keyOf(f)].push_back(f.severity);
    for (const QtFinding &f : strict.findings) {
        auto it = open.find(keyOf(f));
        CHECK_DETAIL(it != open.end() && !it->empty(), keyOf(f));
        // Prefer the same severity, so an error is not matched to a warning
        // that belongs to another finding with the same words.
        auto same = std::find(it->begin(), it->end(), f.severity);
        if (same == it->end()) {
            CHECK_DETAIL(f.severity == Severity::Error, keyOf(f));
            same = it->begin();
        }
        it->erase(same);
    }
}

// Allowing duplicate pairs changes the severity of the pair findings and
// nothing else.
void compareDuplicatePairs(const QtIntake &strict, const QtIntake &pairs)
{
    static const QString pairPhrase = QStringLiteral("同一考生出现了两次");
    CHECK(sameRecords(strict, pairs));
    CHECK(strict.findings.size() == pairs.findings.size());
    CHECK(strict.unlistedErrors + strict.unlistedWarnings ==
          pairs.unlistedErrors + pairs.unlistedWarnings);
    for (size_t i = 0; i < strict.findings.size(); ++i) {
        const QtFinding &s = strict.findings[i];
        const QtFinding &p = pairs.findings[i];
        CHECK(keyOf(s) == keyOf(p));
        if (s.message.contains(pairPhrase) && s.severity == Severity::Error)
            CHECK(p.severity == Severity::Warning);
        else
            CHECK(s.severity == p.severity);
    }
}

// Options drawn from the input itself, so that libFuzzer's mutations reach
// them: declared decimals and full mark, and as confirmations the 18-long
// runs of digits and X in the text that end in 000, sometimes with one that
// does not or a mistyped one, which must then fail the file.
struct Declared
{
    IntakeOptions options;
    bool bogus = false;
};

Declared declaredOptions(const QByteArray &bytes, const Decoded &decoded)
{
    const size_t h = qHash(bytes);
    Declared d;
    d.options.strict = false;
    d.options.scoreDecimals = int(h % 4);
    static constexpr int kMaxima[] = {100, 150, 1, values::kMaxScoreMax};
    d.options.scoreMax = kMaxima[(h >> 2) % 4];
    if (!decoded.ok())
        return d;
    QStringList zeros;
    QString other;
    const QString &t = decoded.text;
    for (qsizetype i = 0; i < t.size() && zeros.size() < 8;) {
        qsizetype j = i;
        while (j < t.size() && ((t[j] >= u'0' && t[j] <= u'9') || t[j] == u'X'))
            ++j;
        if (j - i == 18) {
            const QString run = t.sliced(i, 18);
            if (run.endsWith(QStringLiteral("000")))
                zeros << run;
            else if (other.isEmpty())
                other = run;
        }
        i = j > i ? j : i + 1;
    }
    d.options.confirmedIds = u16(zeros);
    if ((h >> 4) & 1 && !other.isEmpty()) {
        d.options.confirmedIds.push_back(u16(other));
        d.bogus = true;
    }
    if ((h >> 5) & 1 && !zeros.isEmpty()) {
        QString typo = zeros.front();
        typo[8] = typo[8] == u'9' ? u'8' : u'9';
        if (!t.contains(typo)) {
            d.options.confirmedIds.push_back(u16(typo));
            d.bogus = true;
        }
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A zip or OLE signature makes the file a workbook, which fuzz_xlsx
    // takes through the intake; here it must only be refused or read.
    if (roster::sheet::sniffFileKind(std::span(reinterpret_cast<const unsigned char *>(data),
                                               size)) != roster::sheet::FileKind::Text) {
        const QtIntake kind = intake(bytes);
        CHECK(!kind.findings.empty() || !kind.records.empty());
        return 0;
    }
    const Decoded decodedText = checkDecoding(bytes);
    if (decodedText.ok())
        checkCsv(decodedText.text);

    IntakeOptions strictOptions;
    IntakeOptions lenientOptions;
    lenientOptions.strict = false;
    IntakeOptions pairOptions;
    pairOptions.allowDuplicatePairs = true;
    const QtIntake strict = intake(bytes, strictOptions);
    const QtIntake lenient = intake(bytes, lenientOptions);
    const QtIntake pairs = intake(bytes, pairOptions);
    const Declared declared = declaredOptions(bytes, decodedText);
    const QtIntake declaredResult = intake(bytes, declared.options);
    checkResult(bytes, decodedText, strict, strictOptions, true);
    checkResult(bytes, decodedText, lenient, lenientOptions, false);
    checkResult(bytes, decodedText, pairs, pairOptions, false);
    checkResult(bytes, decodedText, declaredResult, declared.options, false);
    compareLenient(strict, lenient);
    compareDuplicatePairs(strict, pairs);
    // Options change what is said about the records, never what is read.
    CHECK(sameRecords(strict, declaredResult));
    CHECK(declaredResult.encoding == strict.encoding);
    if (declared.bogus)
        CHECK(declaredResult.hasErrors());

    // The same bytes as UTF-16, unpaired surrogates and all: maskIdCard
    // takes any QString.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, (size / 2) * sizeof(char16_t));
    checkMask(units);
    return 0;
}
