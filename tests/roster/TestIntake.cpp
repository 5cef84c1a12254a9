// The roster intake: decoding, CSV splitting and the checks on each record,
// run on a small real-shaped roster and on broken copies of it.
#include "roster/intake/CellChecks.h"
#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Masking.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/IntakeQt.h"

#include <QTest>

#include <iconv.h>

using namespace roster;
using namespace testsupport;

namespace {

// One roster row as the tests expect it back. Each field holds the plain cell text, the score too,
// because a score may be the word 缺考 and the tests compare its exact spelling.
struct Rec
{
    // These four members are joined by toText in this order, which must match header(). Swapping
    // two of them puts the values under the wrong headings.
    QString id;
    QString ticket;
    QString name;
    QString score;
};

// Selects the member that fieldOf returns. The enum is unscoped, so its values pass straight into
// the int parameters of fieldOf and withField.
enum { Id, Ticket, Name, Score };

// Builds an 18-character number from a 6-digit area, an 8-digit birth date and a sequence padded
// to three digits, so 45 becomes 045 and 7 becomes 007. The date is not checked here, which lets
// tests ask for 19900230. The sequence must stay within 0 to 999, or the part before the check
// character grows past 17.
QString idWith(const QString &area, const QString &birth, int sequence)
{
    const QString first17 =
        area + birth + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    // The check character is computed from the finished 17 characters, so even a number with an
    // impossible date ends correctly, and a date test is left with the date as its only fault.
    return first17 + idcard::checkCharacter(u16(first17));
}

// A valid number ending in 000: what a number cell leaves of an 18-digit ID,
// one time in eleven with a right check digit. Empty if the day has none.
QString idEnding000(const QString &area, const QString &birth)
{
    // Only hundreds give a sequence ending in 00, and the check character must then supply the
    // third 0. For 340102 and 19920301 the sequence 600 is the first that does, which is why the
    // expected messages show 340102********6000.
    for (int sequence = 100; sequence <= 900; sequence += 100) {
        const QString id = idWith(area, birth, sequence);
        if (id.endsWith(QStringLiteral("000")))
            return id;
    }
    // Nine candidates cannot cover each of the eleven possible check characters, so a day may have
    // none. findingsUnderOptions_data checks for this empty result before it uses the numbers.
    return {};
}

// The same first 17 characters with a wrong check character.
QString withWrongCheck(const QString &id)
{
    // Needs an 18-character number, since index 17 is written without a check. The replacement is
    // 0 unless the right character is 0 already. The template sequences 123, 045, 007 and 002 do
    // not end in 00, so putting a 0 last does not also set off the rule about numbers ending in
    // 000.
    QString wrong = id;
    wrong[17] = id[17] == u'0' ? u'1' : u'0';
    return wrong;
}

// The example number of GB 11643 itself, whose check character is X.
const QString kStandardExampleId = QStringLiteral("11010519491231002X");

// The faultless roster the other tests damage. Between them the rows cover a decimal score, a
// score of 0, the word 缺考, a four-character name and a check character X. A new list is built on
// each call, so callers may change theirs freely. Many expected lines and columns depend on the
// row order and on the text lengths.
QList<Rec> templateRecords()
{
    return {
        {idWith(QStringLiteral("340102"), QStringLiteral("19900307"), 123),
         QStringLiteral("20240100101"), QStringLiteral("张伟"), QStringLiteral("85.5")},
        {idWith(QStringLiteral("110105"), QStringLiteral("19881122"), 45),
         QStringLiteral("20240100102"), QStringLiteral("王芳"), QStringLiteral("0")},
        {idWith(QStringLiteral("440305"), QStringLiteral("19950615"), 7),
         QStringLiteral("20240100203"), QStringLiteral("欧阳明华"), QStringLiteral("缺考")},
        {kStandardExampleId, QStringLiteral("20240100304"), QStringLiteral("李娜"),
         QStringLiteral("76")},
    };
}

// The four required columns in the order of Rec. The column constants below and the header
// positions expected in badInput_data count from this spelling.
QString header()
{
    return QStringLiteral("身份证号,准考证号,姓名,成绩");
}

// Writes the header and one line per record, each closed by eol, the last one included. Values are
// joined without quoting or escaping. Tests rely on that: a score of "0,多" becomes two cells, and
// a quote inside a name reaches the reader bare.
QString toText(const QList<Rec> &records, const QString &head = header(),
               const QString &eol = QStringLiteral("\n"))
{
    // The head may hold several lines itself, such as a title above the real header. The records
    // then move down by as many lines.
    QString text = head + eol;
    for (const Rec &r : records)
        text += QStringList{r.id, r.ticket, r.name, r.score}.join(u',') + eol;
    return text;
}

// UTF-8 without a byte order mark and with \n line ends. Tests that need another form start from
// toText instead.
QByteArray toCsv(const QList<Rec> &records)
{
    return toText(records).toUtf8();
}

// Returns a reference into r, so an assignment to the result changes the record. Score is reached
// through default, and so is any value outside the enum.
QString &fieldOf(Rec &r, int field)
{
    switch (field) {
    case Id:
        return r.id;
    case Ticket:
        return r.ticket;
    case Name:
        return r.name;
    default:
        return r.score;
    }
}

// The template with one value replaced; row 1 is line 3 of the file.
QByteArray withField(int row, int field, const QString &value)
{
    QList<Rec> records = templateRecords();
    fieldOf(records[row], field) = value;
    return toCsv(records);
}

// Encodes test text through iconv, and returns an empty array if the converter cannot be opened or
// the text cannot be converted. An empty result is therefore a failed conversion, which
// acceptsGb18030 turns into a clear message.
QByteArray toGb18030(const QString &text)
{
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // iconv takes a pointer to non-const input and advances it, so the conversion works on a named
    // local copy.
    QByteArray in = text.toUtf8();
    // Twice the UTF-8 length is enough: one-byte characters stay one byte, and the others take at
    // most four bytes in GB18030 against at least two in UTF-8. The 16 extra bytes are slack.
    QByteArray out(in.size() * 2 + 16, '\0');
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // The converter is closed before the result is looked at, so the failing path releases it too.
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    // iconv has moved outPtr past the last byte it wrote, so its distance from the start is the
    // real length. Without the cut the zero padding would become part of the file.
    out.truncate(outPtr - out.data());
    return out;
}

// The full numbers that must not turn up in any message. The tests search for them even where the
// fault has nothing to do with the ID column.
QStringList templateIds()
{
    QStringList ids;
    for (const Rec &r : templateRecords())
        ids << r.id;
    return ids;
}

// Columns of the template's cells on a line: the ID is 18 characters, the
// ticket 11, so the ticket starts at 20 and the name at 32.
constexpr int kTicketColumn = 20;
constexpr int kNameColumn = 32;
// Columns count characters from 1: a name at 32 with two characters and a comma puts the score at
// 35. The third record has a four-character name, so its score starts at 37, written as
// kScoreColumn + 2 where it is needed.
constexpr int kScoreColumn = 35; // after a two-character name

} // namespace

// Qt Test calls the private slots one by one, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The class has no members, so tests share
// nothing but the helpers above and do not depend on their order. A slot missing from this list
// would not be run.
class TestIntake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptsTemplate_data();
    void acceptsTemplate();
    void acceptsGb18030();
    void acceptsReorderedAndExtraColumns();
    void readsQuotedCells();
    void readerSplitsRows();
    void badInput_data();
    void badInput();
    void nonStrictDemotesFormFindings_data();
    void nonStrictDemotesFormFindings();
    void nonStrictStillFindsDuplicates();
    void findingsUnderOptions_data();
    void findingsUnderOptions();
    void allowDuplicatePairs();
    void undecodableBytes_data();
    void undecodableBytes();
    void damagedUtf8ReadAsGb18030();
    void formatsFindings_data();
    void formatsFindings();
    void masksIdCards();
    void handlesLargeInputs();
    void survivesMutatedInput();
    void namesTakeTheCharactersQtDid();
    void namesInvisibleCharacters_data();
    void namesInvisibleCharacters();
};

// The same four records in different wrappings. Each row gives the bytes, the encoding name the
// intake should report and the line on which each record should start.
void TestIntake::acceptsTemplate_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QList<int>>("lines");

    const QList<Rec> records = templateRecords();
    QTest::newRow("utf8 lf") << toCsv(records) << QStringLiteral("UTF-8") << QList<int>{2, 3, 4, 5};
    // The mark must be reported in the encoding name and must not stay glued to the first heading.
    // If it did, 身份证号 would not be recognised and the test would see findings.
    QTest::newRow("bom crlf") << QByteArray("\xEF\xBB\xBF") +
                                     toText(records, header(), QStringLiteral("\r\n")).toUtf8()
                              << QStringLiteral("UTF-8 (BOM)") << QList<int>{2, 3, 4, 5};
    // A carriage return alone counts as a line end, so the line numbers are the same as with \n.
    QTest::newRow("lone cr") << toText(records, header(), QStringLiteral("\r")).toUtf8()
                             << QStringLiteral("UTF-8") << QList<int>{2, 3, 4, 5};
    // chopped(1) takes off the last \n. The last record must still come out although nothing ends
    // its line.
    QTest::newRow("no final line end")
        << toCsv(records).chopped(1) << QStringLiteral("UTF-8") << QList<int>{2, 3, 4, 5};

    // Blank and white-space-only lines are left-overs, skipped without a word.
    QString gappy = toText(records);
    gappy = QStringLiteral("\n \t\n") + gappy;
    gappy.insert(gappy.indexOf(records[2].id), QStringLiteral("\n\r\n　\n"));
    QTest::newRow("blank lines") << gappy.toUtf8() << QStringLiteral("UTF-8")
                                 << QList<int>{4, 5, 9, 10};
}

void TestIntake::acceptsTemplate()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, encoding);
    QFETCH(QList<int>, lines);

    const QtIntake result = intake(csv);
    // The findings are printed before the check on their number, because a failed QVERIFY leaves
    // the function at once and would only say that the list was not empty.
    for (const QtFinding &f : result.findings)
        qWarning("%s", qPrintable(formatFinding(QStringLiteral("roster.csv"), f)));
    QVERIFY(result.findings.empty());
    QVERIFY(!result.hasErrors());
    QCOMPARE(result.encoding, encoding);
    const QList<Rec> expected = templateRecords();
    // The size is compared before the loop indexes the list. A failed QCOMPARE returns, so a short
    // result cannot lead to a read past its end.
    QCOMPARE(result.records.size(), size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const QtRecord &r = result.records[size_t(i)];
        QCOMPARE(r.idCard, expected[i].id);
        QCOMPARE(r.ticket, expected[i].ticket);
        QCOMPARE(r.name, expected[i].name);
        QCOMPARE(r.score, expected[i].score);
        QCOMPARE(r.line, lines[i]);
    }
}

// Reads the template from GB18030 bytes, then calls the decoder directly with characters that the
// template does not contain.
void TestIntake::acceptsGb18030()
{
    const QString text = toText(templateRecords());
    const QByteArray bytes = toGb18030(text);
    QVERIFY2(!bytes.isEmpty(), "iconv cannot write GB18030 here");
    // firstInvalidUtf8 returns an optional offset, and a value means the bytes break UTF-8.
    // Without this the test could pass on input that was never read as GB18030.
    QVERIFY(csv::firstInvalidUtf8(bytesOf(bytes))); // really not UTF-8

    const QtIntake result = intake(bytes);
    QVERIFY(result.findings.empty());
    QCOMPARE(result.encoding, QStringLiteral("GB18030"));
    QCOMPARE(result.records.size(), size_t(4));
    QCOMPARE(result.records[2].name, QStringLiteral("欧阳明华"));
    QCOMPARE(result.records[2].score, QStringLiteral("缺考"));
    QCOMPARE(result.records[3].idCard, kStandardExampleId);

    // Four-byte sequences (characters outside the BMP) come back whole.
    const QString rare = QStringLiteral("王\U00020000芳😀");
    std::u16string decoded;
    std::size_t bad = 0;
    // The text mixes common characters with two from outside the BMP. Those are surrogate pairs in
    // UTF-16, so a decoder that dropped or split a half would fail the comparison below.
    QVERIFY(csv::decodeGb18030(bytesOf(toGb18030(rare)), &decoded, &bad));
    QCOMPARE(qs(decoded), rare);
}

// Columns are found by their heading, not by position. The four required ones are shuffled and
// mixed with three others, and the records must come out as if nothing had moved.
void TestIntake::acceptsReorderedAndExtraColumns()
{
    QString text = QStringLiteral("序号,姓名,成绩,性别,身份证号,报考岗位,准考证号\n");
    int n = 0;
    for (const Rec &r : templateRecords()) {
        // The values follow the shuffled header, cell by cell. Those under 序号, 性别 and 报考岗位 would
        // not pass as any required field, yet they must draw no finding.
        text +=
            QStringList{QString::number(++n),       r.name,  r.score, QStringLiteral("女"), r.id,
                        QStringLiteral("小学语文"), r.ticket}
                .join(u',') +
            u'\n';
    }
    const QtIntake result = intake(text.toUtf8());
    QCOMPARE(result.errorCount(), 0);
    // Three findings for four records: an ignored column is reported once, at its heading, and not
    // again on each row.
    QCOMPARE(result.findings.size(), size_t(3));
    // Start positions in the header line. 序号 is at 1, 姓名 follows at 4, 成绩 at 7 and 性别 at 10; 身份证号
    // fills 13 to 16... so 报考岗位 starts at 18.
    const QList<int> columns{1, 10, 18};
    const QStringList names{QStringLiteral("序号"), QStringLiteral("性别"),
                            QStringLiteral("报考岗位")};
    for (int i = 0; i < 3; ++i) {
        const QtFinding &f = result.findings[size_t(i)];
        QCOMPARE(f.severity, Severity::Warning);
        QCOMPARE(f.line, 1);
        QCOMPARE(f.column, columns[i]);
        QVERIFY2(f.message.contains(names[i]), qPrintable(f.message));
        QVERIFY(f.message.contains(QStringLiteral("已忽略")));
    }
    const QList<Rec> expected = templateRecords();
    QCOMPARE(result.records.size(), size_t(4));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(result.records[size_t(i)].idCard, expected[i].id);
        QCOMPARE(result.records[size_t(i)].ticket, expected[i].ticket);
        QCOMPARE(result.records[size_t(i)].name, expected[i].name);
        QCOMPARE(result.records[size_t(i)].score, expected[i].score);
    }
}

// Quoted cells may hold commas, doubled quotes and line breaks. Each record tries another of these
// in the ignored 备注 column, and some required cells are quoted as well, to show that quoting does
// not change a value.
void TestIntake::readsQuotedCells()
{
    const QList<Rec> t = templateRecords();
    const QString text =
        QStringLiteral("身份证号,准考证号,备注,姓名,成绩\n") +
        QStringLiteral("%1,%2,\"小学语文,一级\",\"%3\",%4\n")
            .arg(t[0].id, t[0].ticket, t[0].name, t[0].score) +
        QStringLiteral("\"%1\",%2,\"他说\"\"到\"\"\",%3,%4\n")
            .arg(t[1].id, t[1].ticket, t[1].name, t[1].score) +
        QStringLiteral("%1,%2,\"第一行\r\n第二行\",%3,\"%4\"\n")
            .arg(t[2].id, t[2].ticket, t[2].name, t[2].score) +
        QStringLiteral("%1,%2,\"跨\n行\",王,%3\n").arg(t[3].id, t[3].ticket, t[3].score);
    const QtIntake result = intake(text.toUtf8());

    // One warning for the 备注 heading and one error for the one-character name. None of the quoted
    // contents may add another.
    QCOMPARE(result.findings.size(), size_t(2));
    QCOMPARE(result.findings[0].severity, Severity::Warning); // 备注 ignored
    QCOMPARE(result.findings[0].line, 1);
    // The one-character name starts on the second physical line of its row:
    // `行",王,` puts it at column 4 of line 7.
    const QtFinding &f = result.findings[1];
    QCOMPARE(f.severity, Severity::Error);
    QCOMPARE(f.line, 7);
    QCOMPARE(f.column, 4);
    QVERIFY2(f.message.contains(QStringLiteral("应为 2 到 4 个汉字")), qPrintable(f.message));

    // The record with the faulty name is still in the list. A finding does not remove its record,
    // so callers must look at hasErrors() and not at the number of records.
    QCOMPARE(result.records.size(), size_t(4));
    QCOMPARE(result.records[0].name, t[0].name);
    QCOMPARE(result.records[1].idCard, t[1].id);
    QCOMPARE(result.records[2].score, t[2].score);
    QCOMPARE(result.records[2].line, 4);
    // A record carries the line its row begins on, while a finding carries the line of its cell.
    // That is why the same row shows 6 here and 7 in the finding above.
    QCOMPARE(result.records[3].line, 6);
    QCOMPARE(result.records[3].name, QStringLiteral("王"));
}

// Drives the CSV reader alone, without header or field checks, to pin down how it splits cells and
// counts lines and columns.
void TestIntake::readerSplitsRows()
{
    const std::u16string text =
        u16(QStringLiteral("a,\"b,c\",\"d\"\"e\",\"f\r\ng\"\r\n\r\n  \r\n\"\",x\U00020000y,z"));
    csv::CsvReader reader(text);
    std::vector<csv::Cell> cells;

    QVERIFY(reader.readRow(cells));
    QCOMPARE(cells.size(), size_t(4));
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d\"e"),
                            QStringLiteral("f\r\ng")};
    // A cell's column is that of its first character in the source, the opening quote included.
    // After a at 1, "b,c" fills 3 to 7, "d""e" fills 9 to 14 with both of its inner quotes
    // counted, and the last cell opens at 16.
    const QList<int> columns{1, 3, 9, 16};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(qs(cells[size_t(i)].text), texts[i]);
        QCOMPARE(cells[size_t(i)].line, 1);
        QCOMPARE(cells[size_t(i)].column, columns[i]);
    }
    QVERIFY(!cells[0].quoted);
    QVERIFY(cells[1].quoted);

    QVERIFY(reader.readRow(cells));
    // The same vector is handed in again and holds three cells, not seven: readRow replaces what
    // the last row left.
    QCOMPARE(cells.size(), size_t(3));
    QCOMPARE(cells[0].line, 5);
    // An empty cell written as "" is still marked quoted. The flag is what tells it from a cell
    // with nothing between its commas.
    QVERIFY(cells[0].quoted);
    QVERIFY(cells[0].text.empty());
    QCOMPARE(qs(cells[1].text), QStringLiteral("x\U00020000y"));
    QCOMPARE(cells[1].column, 4);
    QCOMPARE(cells[2].column, 8); // the pair counts as one character

    // readRow also returns false at the normal end of the text. failed() is the call that tells
    // this end from a reading error, so both are checked.
    QVERIFY(!reader.readRow(cells));
    QVERIFY(!reader.failed());
}

// Each row damages the template in one way and gives the severity, place and wording expected for
// it. A total of 1 is as much the point as the phrase: one fault in a cell must not set off a
// chain of further findings about the same cell.
void TestIntake::badInput_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("secret"); // must not appear in any message
    QTest::addColumn<int>("total");      // findings in all

    // Severities travel through the table as int, and badInput converts the finding's severity the
    // same way before it compares.
    const int E = int(Severity::Error);
    const int W = int(Severity::Warning);
    const QList<Rec> t = templateRecords();
    const QString id = t[1].id;
    // Most rows expect one finding and need no secret beyond the template numbers, so both have
    // defaults. A row passes a secret when its damaged value is itself something a message must
    // not repeat.
    const auto add = [](const char *name, const QByteArray &csv, int severity, int line, int column,
                        const QString &phrase, const QString &secret = QString(), int total = 1) {
        QTest::newRow(name) << csv << severity << line << column << phrase << secret << total;
    };

    // An empty cell is reported where its text would have begun, so these four columns are the
    // same as for filled cells.
    add("empty id", withField(1, Id, {}), E, 3, 1, QStringLiteral("身份证号为空"));
    add("empty ticket", withField(1, Ticket, {}), E, 3, kTicketColumn,
        QStringLiteral("准考证号为空"));
    add("empty name", withField(1, Name, {}), E, 3, kNameColumn, QStringLiteral("姓名为空"));
    add("empty score", withField(1, Score, {}), E, 3, kScoreColumn,
        QStringLiteral("缺考的考生填「缺考」"));

    // The column stays at the start of the cell, and the wording says where in the value the space
    // is. The number without its space is passed as the secret, since a message quoting the
    // trimmed value would show it whole.
    add("leading space", withField(1, Id, u' ' + id), E, 3, 1, QStringLiteral("身份证号开头有空格"),
        id);
    add("trailing ideographic space", withField(1, Name, QStringLiteral("王芳　")), E, 3,
        kNameColumn, QStringLiteral("姓名末尾有U+3000（全角空格）"), QStringLiteral("王芳"));
    // Positions inside a value count from 1, so a space between two characters is character 2. The
    // finding's column does not move with it.
    add("inner ideographic space", withField(1, Name, QStringLiteral("王　芳")), E, 3, kNameColumn,
        QStringLiteral("姓名中间第 2 个字符是U+3000（全角空格）"));
    add("inner nbsp", withField(1, Ticket, QStringLiteral("202401\u00A000102")), E, 3,
        kTicketColumn, QStringLiteral("准考证号中间第 7 个字符是U+00A0（不换行空格）"));
    add("trailing tab", withField(1, Score, QStringLiteral("0\t")), E, 3, kScoreColumn,
        QStringLiteral("成绩末尾有制表符"));
    add("zero width", withField(1, Name, QStringLiteral("王\u200B芳")), E, 3, kNameColumn,
        QStringLiteral("姓名中间第 2 个字符是U+200B（零宽空格）；值中不应有空白字符"));
    // Invisible characters that come along with copied text are named, in
    // every field, and never printed bare.
    QString marked = id;
    // Inserting at index 7 makes the mark the eighth character, the number the message must give.
    marked.insert(7, QChar(0x200E));
    add("direction mark in id", withField(1, Id, marked), E, 3, 1,
        QStringLiteral("身份证号中间第 8 个字符是U+200E（从左到右标记）；这个字符看不见"), id);
    add("soft hyphen in ticket", withField(1, Ticket, QStringLiteral("202401\u00AD00102")), E, 3,
        kTicketColumn, QStringLiteral("准考证号中间第 7 个字符是U+00AD（软连字符）"));
    add("bom before ticket", withField(1, Ticket, QStringLiteral("\uFEFF20240100102")), E, 3,
        kTicketColumn,
        QStringLiteral("准考证号开头有U+FEFF（零宽不换行空格）；值中不应有空白字符"));
    add("isolate after name", withField(1, Name, QStringLiteral("王芳\u2069")), E, 3, kNameColumn,
        QStringLiteral("姓名末尾有U+2069（方向隔离结束）；这个字符看不见"), QStringLiteral("王芳"));
    add("override in name", withField(1, Name, QStringLiteral("王\u202E芳")), E, 3, kNameColumn,
        QStringLiteral("姓名中间第 2 个字符是U+202E（从右到左强制）"));
    add("arabic letter mark in score", withField(1, Score, QStringLiteral("8\u061C5")), E, 3,
        kScoreColumn, QStringLiteral("成绩中间第 2 个字符是U+061C（阿拉伯字母标记）"));
    // Nine characters stay in front of the control character, so it is the tenth. The number
    // around it must not be printed, even though it no longer stands in the cell in one piece.
    add("control character in id", withField(1, Id, id.left(9) + QChar(0x01) + id.mid(9)), E, 3, 1,
        QStringLiteral("身份证号中间第 10 个字符是U+0001（控制字符）"), id);
    add("unnamed format character", withField(1, Name, QStringLiteral("王\uFFF9芳")), E, 3,
        kNameColumn, QStringLiteral("姓名中间第 2 个字符是U+FFF9（格式字符）"));
    // Here the reader objects, not the check of the name, so the column is that of the stray
    // character: the quote is at 32, the name at 33 and 34, the closing quote at 35 and the extra
    // character at 36.
    add("invisible after closing quote", withField(1, Name, QStringLiteral("\"王芳\"\u200B")), E, 3,
        kNameColumn + 4, QStringLiteral("结束引号后面还有字符U+200B（零宽空格）"));

    add("scientific id", withField(1, Id, QStringLiteral("3.40102E+17")), E, 3, 1,
        QStringLiteral("科学计数法"));
    // The message shows an 11-character ticket as its first six and last two characters with three
    // stars between them. The score in the next row is quoted in full.
    add("scientific ticket", withField(1, Ticket, QStringLiteral("2.02401e+10")), E, 3,
        kTicketColumn, QStringLiteral("准考证号「2.0240***10」是科学计数法"));
    add("scientific score", withField(1, Score, QStringLiteral("8.5E+1")), E, 3, kScoreColumn,
        QStringLiteral("成绩「8.5E+1」是科学计数法"));
    add("ticket .0", withField(1, Ticket, QStringLiteral("20240100102.0")), E, 3, kTicketColumn,
        QStringLiteral("准考证号末尾多了「.0」"));
    // The number is 21 characters long by now, but the single finding must name the zero decimals
    // and not the wrong length, because the decimals are the cause.
    add("id .00", withField(1, Id, id + QStringLiteral(".00")), E, 3, 1,
        QStringLiteral("身份证号末尾多了「.00」"), id);
    add("short ticket", withField(1, Ticket, QStringLiteral("2024010010")), E, 3, kTicketColumn,
        QStringLiteral("去掉了开头的 0"));

    add("full-width id", withField(1, Id, QStringLiteral("１") + id.mid(1)), E, 3, 1,
        QStringLiteral("身份证号含全角字符「１」，应为半角「1」"), id.mid(1));
    add("full-width ticket", withField(1, Ticket, QStringLiteral("2024010010Ａ")), E, 3,
        kTicketColumn, QStringLiteral("含全角字符「Ａ」，应为半角「A」"));
    add("full-width score", withField(1, Score, QStringLiteral("８５")), E, 3, kScoreColumn,
        QStringLiteral("成绩含全角字符「８」"));

    // Row 3 is used because its number is the one ending in X. The first 17 characters are right,
    // so the small letter is the only fault.
    QString lowerX = kStandardExampleId;
    lowerX[17] = u'x';
    add("lower-case x", withField(3, Id, lowerX), E, 5, 1,
        QStringLiteral("末位应为大写 X，实为小写 x"), lowerX.left(17));
    add("id 17 long", withField(1, Id, id.left(17)), E, 3, 1,
        QStringLiteral("应为 18 位，实为 17 位"), id.left(17));
    // A cell's own "%2" is shown as it stands, not filled in with the count.
    add("percent in id", withField(1, Id, QStringLiteral("%2a45678901234")), E, 3, 1,
        QStringLiteral("身份证号「%2a4*******234」应为 18 位，实为 14 位"));
    // Leaves out the two century digits and the check character: 6 characters from the front and 9
    // from index 8 make 15. This length has a message of its own in place of the general one about
    // 18 characters.
    add("id 15 long", withField(1, Id, id.left(6) + id.mid(8, 9)), E, 3, 1,
        QStringLiteral("旧的 15 位号码"), id.left(6) + id.mid(8, 9));
    // Index 7 lies inside the birth date. The letter must be reported as the eighth character,
    // before anything tries to read the date.
    QString letter = id;
    letter[7] = u'A';
    add("id letter", withField(1, Id, letter), E, 3, 1,
        QStringLiteral("第 8 个字符是「A」，不是数字"), letter);
    // The last position has its own wording because X is allowed there as well as digits.
    QString lastY = id;
    lastY[17] = u'Y';
    add("id last letter", withField(1, Id, lastY), E, 3, 1, QStringLiteral("末位是「Y」"), lastY);
    add("id no such day",
        withField(1, Id, idWith(QStringLiteral("110105"), QStringLiteral("19900230"), 45)), E, 3, 1,
        QStringLiteral("出生日期（第 7 到 14 位）不存在：该月没有这一天"));
    add("id no such month",
        withField(1, Id, idWith(QStringLiteral("110105"), QStringLiteral("19901301"), 45)), E, 3, 1,
        QStringLiteral("不存在：月份不在 01 到 12 之间"));
    // This row and the next stand one year outside each end of the accepted range. The bounds are
    // spelled out in the expected text, so a change of the range must be made here too.
    add("id born 1899",
        withField(1, Id, idWith(QStringLiteral("110105"), QStringLiteral("18991231"), 45)), E, 3, 1,
        QStringLiteral("不存在：年份不在 1900 到 2024 之间"));
    add("id born 2025",
        withField(1, Id, idWith(QStringLiteral("110105"), QStringLiteral("20250101"), 45)), E, 3, 1,
        QStringLiteral("年份不在 1900 到 2024 之间"));
    // The message may name the expected and the actual last character, but the wrong number as a
    // whole counts as a secret, since it is one digit away from a real candidate's.
    QString wrongCheck = id;
    wrongCheck[17] = id[17] == u'0' ? u'1' : u'0';
    add("id check character", withField(1, Id, wrongCheck), E, 3, 1,
        QStringLiteral("校验位应为 %1，实为 %2").arg(id[17]).arg(wrongCheck[17]), wrongCheck);

    // The length is right at 11, so the letter is what gets reported. The next row has only digits
    // and gets the message about length.
    add("ticket letter", withField(1, Ticket, QStringLiteral("2024010010A")), E, 3, kTicketColumn,
        QStringLiteral("第 11 个字符是「A」，不是数字"));
    add("ticket 12 long", withField(1, Ticket, QStringLiteral("202401001020")), E, 3, kTicketColumn,
        QStringLiteral("有 12 位，应为 11 位数字"));

    add("name one character", withField(1, Name, QStringLiteral("王")), E, 3, kNameColumn,
        QStringLiteral("有 1 个字，应为 2 到 4 个汉字"), QStringLiteral("王"));
    // The message may give the count of five, but must not spell out the last four characters of
    // the name.
    add("name five characters", withField(1, Name, QStringLiteral("欧阳明华子")), E, 3, kNameColumn,
        QStringLiteral("有 5 个字"), QStringLiteral("阳明华子"));
    add("name with dot", withField(1, Name, QStringLiteral("阿·木")), E, 3, kNameColumn,
        QStringLiteral("第 2 个字符「·」不是常用汉字"));
    // The same cell as in the row before. Each row can check one phrase, so a second part of the
    // same message takes a second row.
    add("name hint", withField(1, Name, QStringLiteral("阿·木")), E, 3, kNameColumn,
        QStringLiteral("SCORE_QUERY_ROSTER_STRICT=OFF"));
    add("name latin", withField(1, Name, QStringLiteral("Tom")), E, 3, kNameColumn,
        QStringLiteral("第 1 个字符「T」"));
    // A character outside the common range is named by its code point, and the character itself is
    // the secret: the message must not contain it.
    add("name rare character", withField(1, Name, QStringLiteral("王\U00020000")), E, 3,
        kNameColumn, QStringLiteral("第 2 个字符（U+20000）"), QStringLiteral("\U00020000"));

    // Scores are compared as text, so each value has one accepted spelling. For a wrong spelling
    // with a plain cause the message offers the right one: 85.50 gives 85.5, and 85.0 gives 85.
    add("score trailing zero", withField(1, Score, QStringLiteral("85.50")), E, 3, kScoreColumn,
        QStringLiteral("末尾多余的 0，应写作「85.5」"));
    add("score .0", withField(1, Score, QStringLiteral("85.0")), E, 3, kScoreColumn,
        QStringLiteral("应写作「85」"));
    add("score above full mark", withField(1, Score, QStringLiteral("101")), E, 3, kScoreColumn,
        QStringLiteral("超过了满分 100（SCORE_QUERY_SCORE_MAX=100）"));
    // Half a point over the full mark must be refused as well, so the limit cannot be checked on
    // the whole part alone.
    add("score just above full mark", withField(1, Score, QStringLiteral("100.5")), E, 3,
        kScoreColumn, QStringLiteral("超过了满分 100"));
    add("score leading zero", withField(1, Score, QStringLiteral("085")), E, 3, kScoreColumn,
        QStringLiteral("开头有多余的 0"));
    add("score three decimals", withField(1, Score, QStringLiteral("85.555")), E, 3, kScoreColumn,
        QStringLiteral("小数超过 2 位（SCORE_QUERY_SCORE_DECIMALS=2）"));
    add("score negative", withField(1, Score, QStringLiteral("-5")), E, 3, kScoreColumn,
        QStringLiteral("是负数"));
    add("score below one", withField(1, Score, QStringLiteral("0.5")), E, 3, kScoreColumn,
        QStringLiteral("不足 1 分的成绩只能写作 0"));
    add("score word", withField(1, Score, QStringLiteral("缺席")), E, 3, kScoreColumn,
        QStringLiteral("不是有效的成绩；应为 0 到 100 的数（最多 2 位小数，末位不为 0，不足 1 "
                       "分的写作 0）或「缺考」"));
    add("score abandoned", withField(1, Score, QStringLiteral("弃考")), E, 3, kScoreColumn,
        QStringLiteral("成绩「弃考」不是有效的成绩"));
    // A dash with no digits is not a negative number. It gets the general message, while -5 above
    // is called negative.
    add("score dash", withField(1, Score, QStringLiteral("-")), E, 3, kScoreColumn,
        QStringLiteral("成绩「-」不是有效的成绩"));
    add("score with unit", withField(1, Score, QStringLiteral("78.5分")), E, 3, kScoreColumn,
        QStringLiteral("末尾多了「分」：成绩只写数字"));
    add("score ideographic full stop", withField(1, Score, QStringLiteral("78。5")), E, 3,
        kScoreColumn, QStringLiteral("中的「。」应为半角小数点「.」"));
    add("score full-width full stop", withField(1, Score, QStringLiteral("78．5")), E, 3,
        kScoreColumn, QStringLiteral("中的「．」应为半角小数点「.」"));

    // A question mark is reported as a lost character and not as a character unfit for names,
    // because the remedy is another export and not a correction of the cell.
    add("question mark", withField(1, Name, QStringLiteral("王?")), E, 3, kNameColumn,
        QStringLiteral("姓名第 2 个字符是问号「?」：原来的字符在保存文件时丢失了"),
        QStringLiteral("王?"));
    add("question mark says utf-8", withField(1, Name, QStringLiteral("?芳")), E, 3, kNameColumn,
        QStringLiteral("请在电子表格中另存为“CSV UTF-8（逗号分隔）”后重新导出"),
        QStringLiteral("?芳"));
    add("full-width question mark", withField(1, Ticket, QStringLiteral("2024010010？")), E, 3,
        kTicketColumn, QStringLiteral("准考证号第 11 个字符是全角问号「？」"));
    // Index 4 is the fifth character. The replacement character makes the number unusable, yet the
    // damaged value still must not be printed whole.
    QString replaced = id;
    replaced[4] = QChar(0xFFFD);
    add("replacement character", withField(1, Id, replaced), E, 3, 1,
        QStringLiteral("身份证号第 5 个字符是替换字符（U+FFFD）"), replaced);
    add("question mark score", withField(1, Score, QStringLiteral("?")), E, 3, kScoreColumn,
        QStringLiteral("成绩第 1 个字符是问号「?」"));
    // A digit in a name has a wording of its own, apart from the one for Tom above.
    // nonStrictDemotesFormFindings keeps the two apart as well: Latin letters become a warning
    // there, digits stay an error.
    add("name digit", withField(1, Name, QStringLiteral("王3")), E, 3, kNameColumn,
        QStringLiteral("姓名第 2 个字符「3」不是文字：姓名中不应有数字或符号"));
    add("name full stop", withField(1, Name, QStringLiteral("阿.木")), E, 3, kNameColumn,
        QStringLiteral("姓名第 2 个字符是「.」：姓名中的分隔点应为「·」"));

    // This number is right in form, date and check character. It is refused only for its ending,
    // because a number cell that lost its last three digits looks the same.
    const QString zeros = idEnding000(QStringLiteral("340102"), QStringLiteral("19920301"));
    add("id ending 000", withField(1, Id, zeros), E, 3, 1,
        QStringLiteral("身份证号「340102********6000」末尾是 000：号码若曾存为数字（数字只保留 "
                       "15 位有效数字），后 3 位就会变成 000"),
        zeros);
    add("id ending 000 says how", withField(1, Id, zeros), E, 3, 1,
        QStringLiteral("请对照考生的身份证或报名资料逐位核对，不能以电子表格为准：一致才在 "
                       "SCORE_QUERY_CONFIRMED_IDS 中列出"),
        zeros);
    // Rounded and wrong: 34010219920301100 has check character 7.
    const QString roundedWrong = QStringLiteral("340102199203011000");
    // Both faults meet in one cell and give one finding. Its wording rules out confirmation,
    // because a wrong check character shows that the digits are not the original ones.
    add("id ending 000, wrong check", withField(1, Id, roundedWrong), E, 3, 1,
        QStringLiteral("校验位应为 7，实为 0；号码末尾是 000，多半是电子表格把它当成了数字：数字"
                       "格式只保留 15 位有效数字，后 3 位已经丢失，不能确认；请把该列设为文本格式，"
                       "对照考生的身份证或报名资料重新输入"),
        roundedWrong);

    // Record 3 takes both keys of record 0 but keeps its own name and score. The repeat is one
    // finding on the later line, at the ID, and not one finding for each column.
    QList<Rec> pair = t;
    pair[3].id = t[0].id;
    pair[3].ticket = t[0].ticket;
    add("duplicate pair", toCsv(pair), E, 5, 1, QStringLiteral("都与第 2 行相同"), t[0].id);
    QList<Rec> sameId = t;
    sameId[3].id = t[0].id;
    add("duplicate id", toCsv(sameId), E, 5, 1, QStringLiteral("身份证号与第 2 行重复"), t[0].id);
    QList<Rec> sameTicket = t;
    sameTicket[3].ticket = t[1].ticket;
    add("duplicate ticket", toCsv(sameTicket), E, 5, kTicketColumn,
        QStringLiteral("准考证号与第 3 行重复"));

    // The comma ends the score cell after its one character, so the surplus cell starts at 35 + 2
    // = 37. The finding is placed there and not at the start of the row.
    add("too many cells", withField(1, Score, QStringLiteral("0,多")), E, 3, kScoreColumn + 2,
        QStringLiteral("本行有 5 个单元格，表头有 4 列"));
    // The pattern is ",0" with its line end, which occurs only in the second record, so one row
    // loses its last cell. A missing cell has no place of its own, and column 0 marks a finding
    // about the whole line.
    QString fewer = toText(t);
    fewer.replace(u',' + t[1].score + u'\n', QStringLiteral("\n"));
    add("too few cells", fewer.toUtf8(), E, 3, 0, QStringLiteral("本行有 3 个单元格，表头有 4 列"));
    QString emptyCells = toText(t);
    emptyCells.insert(emptyCells.indexOf(u'\n') + 1, QStringLiteral(",,,\n"));
    add("all cells empty", emptyCells.toUtf8(), W, 2, 0, QStringLiteral("所有单元格都为空"));

    // The open quote swallows the rest of the file. The one finding points to where the quote was
    // opened, not to the end of the text where the reader noticed.
    add("unterminated quote", withField(1, Name, QStringLiteral("\"王芳")), E, 3, kNameColumn,
        QStringLiteral("引号未闭合"));
    // The quote is the second character of an unquoted name, so the finding is at 33. Reader
    // findings point at the offending character, field findings at the cell.
    add("stray quote", withField(1, Name, QStringLiteral("王\"芳")), E, 3, kNameColumn + 1,
        QStringLiteral("中间出现了引号"));
    add("text after quote", withField(1, Name, QStringLiteral("\"王芳\"x")), E, 3, kNameColumn + 4,
        QStringLiteral("结束引号后面还有字符「x」"));

    // Four files that differ from the template in the header, with matching cells below it. The
    // loop fills them together so that their rows stay the same width as their headers.
    QString noScore;
    QString withExtra = header() + QStringLiteral(",报考岗位\n");
    QString spaced = QStringLiteral("身份证号,准考证号, 姓名,成绩\n");
    QString twice = header() + QStringLiteral(",姓名\n");
    noScore = QStringLiteral("身份证号,准考证号,姓名,分数\n");
    for (const Rec &r : t) {
        const QString line = QStringList{r.id, r.ticket, r.name, r.score}.join(u',');
        noScore += line + u'\n';
        withExtra += line + QStringLiteral(",小学语文\n");
        spaced += line + u'\n';
        twice += line + u',' + r.name + u'\n';
    }
    // 分数 is not taken for 成绩. Two findings are expected, and badInput picks out the one that is an
    // error.
    add("missing column", noScore.toUtf8(), E, 1, 0,
        QStringLiteral("表头缺少必需的列：成绩；应有的列为 身份证号、准考证号、姓名、成绩"), {}, 2);
    // The four headings and their commas take 16 characters, so a fifth heading starts at 17.
    add("extra column", withExtra.toUtf8(), W, 1, 17, QStringLiteral("「报考岗位」不是需要的列"));
    // Still read, with a warning: the spaces around a heading are left out when it is matched. The
    // column is that of the cell, which begins with the space.
    add("header spaces", spaced.toUtf8(), W, 1, 11, QStringLiteral("表头「姓名」两端有空白字符"));
    add("column twice", twice.toUtf8(), E, 1, 17,
        QStringLiteral("「姓名」出现了两次（第 3 列和第 5 列）"));
    // Removes everything up to the first line end, so a candidate's row stands where the header
    // should be. The message must describe the problem without quoting the number it found there.
    QString noHeader = toText(t);
    noHeader.remove(0, noHeader.indexOf(u'\n') + 1);
    add("no header", noHeader.toUtf8(), E, 1, 0, QStringLiteral("第一个非空行应为表头"), t[0].id);
    add("header only", (header() + u'\n').toUtf8(), E, 1, 0, QStringLiteral("没有任何考生记录"));
    add("empty file", QByteArray(), E, 0, 0, QStringLiteral("文件中没有内容"));
    add("blank file", QByteArray("\r\n \n"), E, 0, 0, QStringLiteral("文件中没有内容"));
}

// Runs one damaged file with the default options and checks three things: how many findings there
// are, where and how the expected one is worded, and that no message gives away a protected value.
void TestIntake::badInput()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, severity);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, phrase);
    QFETCH(QString, secret);
    QFETCH(int, total);

    const QtIntake result = intake(csv);
    QCOMPARE(result.encoding, QStringLiteral("UTF-8"));
    QCOMPARE(int(result.findings.size()), total);
    // Takes the first finding of the expected severity, since a row with a total of 2 may list
    // another one before it.
    const auto it = std::find_if(result.findings.begin(), result.findings.end(),
                                 [&](const QtFinding &f) { return int(f.severity) == severity; });
    QVERIFY(it != result.findings.end());
    QCOMPARE(it->line, line);
    QCOMPARE(it->column, column);
    QVERIFY2(it->message.contains(phrase), qPrintable(it->message));
    // Warnings alone must leave hasErrors() false. Each table row has either an error as its
    // expected finding or nothing worse than a warning.
    QCOMPARE(result.hasErrors(), severity == int(Severity::Error));

    QStringList secrets = templateIds();
    // An empty text is contained in every message, so adding an unset secret would make the search
    // below fail for each row.
    if (!secret.isEmpty())
        secrets << secret;
    for (const QtFinding &f : result.findings) {
        for (const QString &s : secrets)
            QVERIFY2(!f.message.contains(s), qPrintable(f.message));
    }
}

// The table of what strict = false may soften. Only faults in the form of a name are marked true.
// Whoever relaxes another rule has to change its row here.
void TestIntake::nonStrictDemotesFormFindings_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("demoted");

    const QList<Rec> t = templateRecords();
    QTest::newRow("name dot") << withField(1, Name, QStringLiteral("阿·木")) << 3 << kNameColumn
                              << true;
    QTest::newRow("name long") << withField(1, Name, QStringLiteral("阿依古丽买")) << 3
                               << kNameColumn << true;
    QTest::newRow("name one character")
        << withField(1, Name, QStringLiteral("王")) << 3 << kNameColumn << true;
    QTest::newRow("name rare") << withField(1, Name, QStringLiteral("王\U00020000")) << 3
                               << kNameColumn << true;
    QTest::newRow("name latin") << withField(1, Name, QStringLiteral("Ayşe")) << 3 << kNameColumn
                                << true;
    // 〇 has the Unicode category of a letter-like number, which the list in
    // namesTakeTheCharactersQtDid does not refuse. So it counts as an uncommon character and not
    // as a digit.
    QTest::newRow("name 〇") << withField(1, Name, QStringLiteral("李〇")) << 3 << kNameColumn
                             << true;
    // Nor are tickets: a candidate types the 11 digits of the admission card,
    // so a ticket of another form could never be found.
    QTest::newRow("ticket short") << withField(1, Ticket, QStringLiteral("2024010010")) << 3
                                  << kTicketColumn << false;
    QTest::newRow("ticket long") << withField(1, Ticket, QStringLiteral("202401001020")) << 3
                                 << kTicketColumn << false;
    // The letter comes first and the length is the right 11, so this row is about the character
    // and not about the length.
    QTest::newRow("ticket letter")
        << withField(1, Ticket, QStringLiteral("K2024010010")) << 3 << kTicketColumn << false;
    QTest::newRow("ticket direction mark")
        << withField(1, Ticket, QStringLiteral("20240100102\u200E")) << 3 << kTicketColumn << false;

    // Scores are never relaxed: a wrong form would be shown as it stands.
    QTest::newRow("score zero") << withField(1, Score, QStringLiteral("85.50")) << 3 << kScoreColumn
                                << false;
    QTest::newRow("score 101") << withField(1, Score, QStringLiteral("101")) << 3 << kScoreColumn
                               << false;
    QTest::newRow("score leading zero")
        << withField(1, Score, QStringLiteral("085")) << 3 << kScoreColumn << false;
    QTest::newRow("score decimals")
        << withField(1, Score, QStringLiteral("85.555")) << 3 << kScoreColumn << false;
    QTest::newRow("score below one")
        << withField(1, Score, QStringLiteral("0.5")) << 3 << kScoreColumn << false;
    QTest::newRow("score negative")
        << withField(1, Score, QStringLiteral("-5")) << 3 << kScoreColumn << false;
    QTest::newRow("score abandoned")
        << withField(1, Score, QStringLiteral("弃考")) << 3 << kScoreColumn << false;
    QTest::newRow("score dash") << withField(1, Score, QStringLiteral("-")) << 3 << kScoreColumn
                                << false;
    QTest::newRow("score unit") << withField(1, Score, QStringLiteral("78.5分")) << 3
                                << kScoreColumn << false;
    QTest::newRow("score full stop")
        << withField(1, Score, QStringLiteral("78。5")) << 3 << kScoreColumn << false;
    QTest::newRow("score full-width")
        << withField(1, Score, QStringLiteral("７８")) << 3 << kScoreColumn << false;
    // Nor is anything a save in the wrong encoding left behind.
    QTest::newRow("question mark")
        << withField(1, Name, QStringLiteral("王?")) << 3 << kNameColumn << false;
    QTest::newRow("full-width question mark")
        << withField(1, Name, QStringLiteral("？芳")) << 3 << kNameColumn << false;
    QTest::newRow("replacement character")
        << withField(1, Name, QStringLiteral("王\uFFFD")) << 3 << kNameColumn << false;
    QTest::newRow("ticket question mark")
        << withField(1, Ticket, QStringLiteral("2024010010?")) << 3 << kTicketColumn << false;
    QTest::newRow("name digit") << withField(1, Name, QStringLiteral("王3")) << 3 << kNameColumn
                                << false;
    QTest::newRow("name symbol") << withField(1, Name, QStringLiteral("王#")) << 3 << kNameColumn
                                 << false;
    // Even relaxed, such a number needs its own entry in confirmedIds. The rows about 000 in
    // findingsUnderOptions_data show that side.
    QTest::newRow("id ending 000")
        << withField(1, Id, idEnding000(QStringLiteral("340102"), QStringLiteral("19920301"))) << 3
        << 1 << false;
    QTest::newRow("empty") << withField(1, Name, {}) << 3 << kNameColumn << false;
    QTest::newRow("space") << withField(1, Name, QStringLiteral("王 芳")) << 3 << kNameColumn
                           << false;
    QTest::newRow("full-width") << withField(1, Ticket, QStringLiteral("２0240100102")) << 3
                                << kTicketColumn << false;
    QTest::newRow("scientific") << withField(1, Ticket, QStringLiteral("2.02401E+10")) << 3
                                << kTicketColumn << false;
    QTest::newRow("ticket .0") << withField(1, Ticket, QStringLiteral("20240100102.0")) << 3
                               << kTicketColumn << false;
    // Replaces the last character with 1, or with 2 if it was 1 already. The result cannot end in
    // 000, so the check character is the only fault.
    QTest::newRow("id check") << withField(1, Id,
                                           t[1].id.left(17) + (t[1].id[17] == u'1' ? u'2' : u'1'))
                              << 3 << 1 << false;
    QList<Rec> dup = t;
    dup[2].ticket = t[0].ticket;
    QTest::newRow("duplicate") << toCsv(dup) << 4 << kTicketColumn << false;
    QTest::newRow("quoting") << withField(1, Name, QStringLiteral("王\"芳")) << 3 << kNameColumn + 1
                             << false;
}

// Reads the same bytes strictly and leniently. The option may change the severity and nothing
// else: the place and the wording must be equal in both results.
void TestIntake::nonStrictDemotesFormFindings()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, demoted);

    const QtIntake strict = intake(csv);
    IntakeOptions options;
    options.strict = false;
    const QtIntake lenient = intake(csv, options);

    // Both results must hold exactly one finding before the first is indexed. This also shows that
    // a softened fault is still listed and not dropped.
    QCOMPARE(strict.findings.size(), size_t(1));
    QCOMPARE(lenient.findings.size(), size_t(1));
    QCOMPARE(strict.findings[0].severity, Severity::Error);
    QCOMPARE(lenient.findings[0].severity, demoted ? Severity::Warning : Severity::Error);
    for (const QtIntake *r : {&strict, &lenient}) {
        QCOMPARE(r->findings[0].line, line);
        QCOMPARE(r->findings[0].column, column);
    }
    QCOMPARE(lenient.findings[0].message, strict.findings[0].message);
    if (demoted) {
        // Kept exactly as exported.
        const QList<QByteArray> cells = csv.split('\n').at(line - 1).split(',');
        const QtRecord &r = lenient.records[size_t(line - 2)];
        QCOMPARE(QStringList({r.idCard, r.ticket, r.name, r.score}).join(u',').toUtf8(),
                 cells.join(','));
    }
}

void TestIntake::nonStrictStillFindsDuplicates()
{
    // Rare names pass with a warning in a non-strict build, but two records
    // under one ticket still cannot be sealed.
    QList<Rec> t = templateRecords();
    // The first and third records get names that only draw a warning, and the third also takes the
    // first one's ticket. The duplicate must be found although both records already have a
    // finding.
    t[0].name = QStringLiteral("王");
    t[2].name = QStringLiteral("阿依·木");
    t[2].ticket = t[0].ticket;
    IntakeOptions options;
    options.strict = false;
    const QtIntake result = intake(toCsv(t), options);
    QCOMPARE(result.warningCount(), 2);
    QCOMPARE(result.errorCount(), 1);
    QCOMPARE(result.findings.size(), size_t(3));
    QCOMPARE(result.findings[0].line, 2);
    QCOMPARE(result.findings[0].severity, Severity::Warning);
    QCOMPARE(result.findings[1].line, 4);
    QCOMPARE(result.findings[1].column, kTicketColumn);
    QCOMPARE(result.findings[1].severity, Severity::Error);
    QVERIFY(result.findings[1].message.contains(QStringLiteral("准考证号与第 2 行重复")));
    QCOMPARE(result.findings[2].line, 4);
    QCOMPARE(result.findings[2].severity, Severity::Warning);
}

void TestIntake::allowDuplicatePairs()
{
    const QList<Rec> t = templateRecords();
    QList<Rec> records = t;
    records << t[0];                                       // line 6: the same pair again
    records << t[1];                                       // line 7: and again
    records.last().ticket = QStringLiteral("20240100999"); // but with another ticket
    IntakeOptions options;
    options.allowDuplicatePairs = true;

    const QtIntake result = intake(toCsv(records), options);
    QCOMPARE(result.findings.size(), size_t(2));
    QCOMPARE(result.findings[0].severity, Severity::Warning);
    QCOMPARE(result.findings[0].line, 6);
    QVERIFY(result.findings[0].message.contains(QStringLiteral("都与第 2 行相同")));
    QCOMPARE(result.findings[1].severity, Severity::Error);
    QCOMPARE(result.findings[1].line, 7);
    QCOMPARE(result.findings[1].column, 1);
    QVERIFY(result.findings[1].message.contains(QStringLiteral("身份证号与第 3 行重复")));
    // The repeated pair is kept as a record of its own. The intake warns about it but does not
    // merge the two.
    QCOMPARE(result.records.size(), size_t(6));

    // With the default options the same file has two errors, so the warning above comes from the
    // option and not from the file.
    const QtIntake strict = intake(toCsv(records));
    QCOMPARE(strict.errorCount(), 2);
    QCOMPARE(strict.findings[0].severity, Severity::Error);
}

// Every finding of a file under given options: "LINE:COLUMN:E|W:phrase" in
// order, and which values no message may show.
void TestIntake::findingsUnderOptions_data()
{
    // Each row sets the options as well as the file, and expected lists the complete findings in
    // order. A missing finding or an extra one fails the row.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("confirmed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("secrets");

    const QList<Rec> t = templateRecords();
    const QString zeros = idEnding000(QStringLiteral("340102"), QStringLiteral("19920301"));
    const QString zeros2 = idEnding000(QStringLiteral("110105"), QStringLiteral("19920302"));
    // Both numbers must exist and differ, otherwise the rows below would test something else. A
    // failure here leaves the function before any row is added.
    QVERIFY(!zeros.isEmpty() && !zeros2.isEmpty() && zeros != zeros2);
    const auto at = [](int line, int column, const char *severity, const QString &phrase) {
        return QStringLiteral("%1:%2:%3:").arg(line).arg(column).arg(QLatin1String(severity)) +
               phrase;
    };
    // Fixes the order of the table's cells in one place. The stream operators take the values by
    // position and type, so two swapped ints would not be noticed by the compiler.
    const auto row = [](const char *name, const QByteArray &csv, bool strict, int decimals, int max,
                        const QStringList &confirmed, const QStringList &expected,
                        const QStringList &secrets = {}) {
        QTest::newRow(name) << csv << strict << decimals << max << confirmed << expected << secrets;
    };
    // Adds the same case once strict and once relaxed with equal expectations, which states that
    // the rule does not depend on that option. The mode goes into the row name to keep the names
    // apart.
    const auto both = [&](const char *name, const QByteArray &csv, const QStringList &expected,
                          const QStringList &secrets = {}) {
        for (const bool strict : {true, false}) {
            row(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name),
                                                        strict ? QStringLiteral("strict")
                                                               : QStringLiteral("relaxed"))),
                csv, strict, 2, 100, {}, expected, secrets);
        }
    };

    // The template's 85.5 made whole, for the rows that declare no decimals.
    const auto whole = [&t](const QString &score) {
        QList<Rec> r = t;
        r[0].score = QStringLiteral("85");
        r[1].score = score;
        return toCsv(r);
    };

    // The declared score form, in both modes alike.
    for (const bool strict : {true, false}) {
        const char *mode = strict ? "strict" : "relaxed";
        // The full mark itself is a valid score. The rows after it raise the limit to 150 and go
        // just beyond it, and the message must quote the limit that was set.
        row(qPrintable(QStringLiteral("full mark passes, %1").arg(QLatin1String(mode))),
            withField(1, Score, QStringLiteral("100")), strict, 2, 100, {}, {});
        row(qPrintable(QStringLiteral("out of 150, %1").arg(QLatin1String(mode))),
            withField(1, Score, QStringLiteral("128.5")), strict, 2, 150, {}, {});
        row(qPrintable(QStringLiteral("above 150, %1").arg(QLatin1String(mode))),
            withField(1, Score, QStringLiteral("150.5")), strict, 2, 150, {},
            {at(3, kScoreColumn, "E",
                QStringLiteral("超过了满分 150（SCORE_QUERY_SCORE_MAX=150）"))});
        row(qPrintable(QStringLiteral("three decimals declared, %1").arg(QLatin1String(mode))),
            withField(1, Score, QStringLiteral("85.125")), strict, 3, 100, {}, {});
        // One digit more than the declared three. The number of decimals in the message comes from
        // the option, like the full mark above.
        row(qPrintable(QStringLiteral("four decimals, %1").arg(QLatin1String(mode))),
            withField(1, Score, QStringLiteral("85.1255")), strict, 3, 100, {},
            {at(3, kScoreColumn, "E",
                QStringLiteral("小数超过 3 位（SCORE_QUERY_SCORE_DECIMALS=3）"))});
        // With no decimals declared the message is a different sentence, not the usual one with a
        // 0 in it.
        row(qPrintable(QStringLiteral("whole scores, %1").arg(QLatin1String(mode))),
            whole(QStringLiteral("85.5")), strict, 0, 100, {},
            {at(3, kScoreColumn, "E",
                QStringLiteral(
                    "有小数，但本次考试的成绩都是整数（SCORE_QUERY_SCORE_DECIMALS=0）"))});
        row(qPrintable(QStringLiteral("whole scores pass, %1").arg(QLatin1String(mode))),
            whole(QStringLiteral("85")), strict, 0, 100, {}, {});
        // The description of a valid score is built from both settings: 150 takes the place of
        // 100, and whole numbers the place of the decimals.
        row(qPrintable(QStringLiteral("expected form follows values, %1").arg(QLatin1String(mode))),
            whole(QStringLiteral("分")), strict, 0, 150, {},
            {at(3, kScoreColumn, "E",
                QStringLiteral(
                    "应为 0 到 150 的数（整数，末位不为 0，不足 1 分的写作 0）或「缺考」"))});
    }

    // Names: relaxed mode lets their forms pass, never digits or symbols.
    row("one-character name, relaxed", withField(1, Name, QStringLiteral("王")), false, 2, 100, {},
        {at(3, kNameColumn, "W", QStringLiteral("有 1 个字，应为 2 到 4 个汉字"))},
        {QStringLiteral("王")});
    row("dot name, relaxed", withField(1, Name, QStringLiteral("阿依·木")), false, 2, 100, {},
        {at(3, kNameColumn, "W", QStringLiteral("第 3 个字符「·」不是常用汉字"))});
    // The relaxed mode is included here on purpose: a digit in a name keeps its error where the
    // dot and the single character above are let through.
    both("digit in name", withField(1, Name, QStringLiteral("张3")),
         {at(3, kNameColumn, "E", QStringLiteral("姓名第 2 个字符「3」不是文字"))});
    both("question mark in name", withField(1, Name, QStringLiteral("阿?木")),
         {at(3, kNameColumn, "E", QStringLiteral("姓名第 2 个字符是问号「?」"))});

    // IDs ending in 000: refused in both modes unless confirmed.
    both("unconfirmed 000", withField(1, Id, zeros),
         {QStringLiteral("3:1:E:末尾是 000：号码若曾存为数字")}, {zeros});
    // A listed number passes without even a warning, in both modes.
    for (const bool strict : {true, false}) {
        row(strict ? "confirmed 000, strict" : "confirmed 000, relaxed", withField(1, Id, zeros),
            strict, 2, 100, {zeros}, {});
    }
    // Listing a number twice does no harm. The second entry must not be reported as missing from
    // the roster.
    row("confirmed twice", withField(1, Id, zeros), true, 2, 100, {zeros, zeros}, {});
    QList<Rec> two = t;
    two[0].id = zeros;
    two[2].id = zeros2;
    // Confirmation works number by number. The entry for the third record lets that record pass
    // and leaves the first record's finding in place.
    row("one of two confirmed", toCsv(two), true, 2, 100, {zeros2},
        {QStringLiteral("2:1:E:「340102********6000」末尾是 000")}, {zeros, zeros2});
    row("both confirmed", toCsv(two), true, 2, 100, {zeros2, zeros}, {});
    // A typo in a confirmation passes neither itself nor the number it meant.
    QString typo = zeros;
    // Index 8 is a digit of the birth year. The changed number still has 18 characters and ends in
    // 000, so it passes the check on its form and fails only because the roster does not contain
    // it. The changed digit lies in the masked part, so both messages show 340102********6000.
    typo[8] = typo[8] == u'9' ? u'8' : u'9';
    row("mistyped confirmation", withField(1, Id, zeros), true, 2, 100, {typo},
        {QStringLiteral("0:0:E:确认的身份证号（SCORE_QUERY_CONFIRMED_IDS 或 --confirm-id）中的第 1 "
                        "个「340102********6000」不在名单中"),
         QStringLiteral("3:1:E:末尾是 000")},
        {zeros, typo});
    row("confirmation not ending in 000", toCsv(t), false, 2, 100, {t[0].id},
        {QStringLiteral("0:0:E:中的第 1 个「%1」（18 个字符）不是末尾为 000 的 18 位身份证号")
             .arg(qs(maskIdCard(u16(t[0].id))))},
        {t[0].id});
    row("malformed confirmation", withField(1, Id, zeros), true, 2, 100, {zeros, zeros.left(17)},
        {QStringLiteral("0:0:E:中的第 2 个「340102*******1600」（17 个字符）不是末尾为 000 的 18 "
                        "位身份证号")},
        {zeros.left(17)});
    row("confirmed but absent", toCsv(t), true, 2, 100, {zeros},
        {QStringLiteral("0:0:E:「340102********6000」不在名单中")}, {zeros});

    // A wrong check digit where the ID column shows numbers says the
    // spreadsheet may have lost digits.
    const QString lost =
        QStringLiteral("；本文件第 %1 行的身份证号像是被电子表格当成过数字，这个号码"
                       "也可能因此丢了数字");
    QList<Rec> sci = t;
    sci[0].id = QStringLiteral("3.40102E+17");
    sci[3].id = withWrongCheck(t[3].id);
    both("check digit near scientific", toCsv(sci),
         {QStringLiteral("2:1:E:科学计数法"), QStringLiteral("5:1:E:可能有数字录错") + lost.arg(2)},
         {sci[3].id});
    QList<Rec> decimal = t;
    decimal[2].id = t[2].id + QStringLiteral(".0");
    decimal[0].id = withWrongCheck(t[0].id);
    both("check digit before zero decimals", toCsv(decimal),
         {QStringLiteral("2:1:E:可能有数字录错") + lost.arg(4),
          QStringLiteral("4:1:E:末尾多了「.0」")},
         {decimal[0].id});
    QList<Rec> rounded = t;
    rounded[1].id = zeros;
    rounded[3].id = withWrongCheck(t[3].id);
    row("check digit near unconfirmed 000", toCsv(rounded), true, 2, 100, {},
        {QStringLiteral("3:1:E:末尾是 000"), QStringLiteral("5:1:E:可能有数字录错") + lost.arg(3)},
        {zeros});
    row("check digit near confirmed 000", toCsv(rounded), true, 2, 100, {zeros},
        {QStringLiteral("5:1:E:校验位应为 %1，实为 %2；可能有数字录错")
             .arg(t[3].id[17])
             .arg(rounded[3].id[17])});
    row("check digit alone", withField(3, Id, withWrongCheck(t[3].id)), true, 2, 100, {},
        {QStringLiteral("5:1:E:可能有数字录错")});

    // A file with signs of numeric ID cells: no confirmation lets a 000 pass.
    QList<Rec> numeric = rounded;
    numeric[3].id = QStringLiteral("3.40102E+17");
    row("confirmation refused beside scientific id", toCsv(numeric), true, 2, 100, {zeros},
        {QStringLiteral("0:0:E:不能确认末尾为 000 的身份证号：本文件的身份证号列有被电子表格当成过"
                        "数字的迹象（如第 5 行）"),
         QStringLiteral("5:1:E:科学计数法")},
        {zeros});
    QString cut;
    // Looks for a sequence whose right check character is not 0 and then writes a 0 over it, which
    // gives a number ending in 000 that fails the check. For this area and day the first try does:
    // sequence 100 has the check character 1.
    for (int sequence = 100; sequence <= 900 && cut.isEmpty(); sequence += 100) {
        const QString id = idWith(QStringLiteral("440305"), QStringLiteral("19930405"), sequence);
        if (id[17] != u'0')
            cut = id.left(17) + u'0';
    }
    numeric = rounded;
    numeric[3].id = cut;
    row("confirmation refused beside 000 with wrong check digit", toCsv(numeric), true, 2, 100,
        {zeros}, {QStringLiteral("0:0:E:迹象（如第 5 行）"), QStringLiteral("5:1:E:末尾是 000")},
        {zeros, cut});
    numeric = rounded;
    numeric[3].id = t[3].id;
    // A confirmed 000 with a right check character is no evidence against itself, so the file
    // passes once the other IDs are in order.
    row("confirmation kept beside a right 000", toCsv(numeric), true, 2, 100, {zeros}, {}, {zeros});

    // A fault in most of a column is said once, first, naming the column.
    QList<Rec> zeroed = t;
    const QStringList trailing{QStringLiteral("80.50"), QStringLiteral("70.10"),
                               QStringLiteral("60.20"), QStringLiteral("90.30")};
    for (int i = 0; i < 4; ++i)
        zeroed[i].score = trailing[i];
    row("whole column", toCsv(zeroed), true, 2, 100, {},
        {QStringLiteral("0:0:N:成绩列（第 4 列）的 4 条记录中有 4 条是同一个问题"),
         at(2, kScoreColumn, "E", QStringLiteral("末尾多余的 0")),
         at(3, kScoreColumn, "E", QStringLiteral("末尾多余的 0")),
         at(4, kScoreColumn + 2, "E", QStringLiteral("末尾多余的 0")),
         at(5, kScoreColumn, "E", QStringLiteral("末尾多余的 0"))});
    zeroed[1].score = t[1].score;
    zeroed[2].score = t[2].score;
    // Two of four records share the fault and no note is added. Together with the row above this
    // marks the rule from both sides: four of four is enough, half is not.
    row("half a column", toCsv(zeroed), true, 2, 100, {},
        {at(2, kScoreColumn, "E", QStringLiteral("末尾多余的 0")),
         at(5, kScoreColumn, "E", QStringLiteral("末尾多余的 0"))});

    // A title above the header, and the header as offices write it.
    row("title row and header names",
        toText(t,
               QStringLiteral("2024年霁县招聘笔试成绩表,,,\n身份证号码,准考证号,考生姓名,笔试成绩"))
            .toUtf8(),
        true, 2, 100, {},
        {QStringLiteral("1:0:N:是标题，不是表头，已跳过"),
         QStringLiteral("2:1:N:表头「身份证号码」按「身份证号」读取"),
         QStringLiteral("2:12:N:表头「考生姓名」按「姓名」读取"),
         QStringLiteral("2:17:N:表头「笔试成绩」按「成绩」读取")});
    row("no header under a title: nothing skipped",
        toText(t, QStringLiteral("2024年霁县招聘笔试成绩表")).toUtf8(), true, 2, 100, {},
        {QStringLiteral("1:0:E:表头缺少必需的列")});

    // A GB18030 file is still read; a "?" in it says which encoding lost it.
    QList<Rec> gb = t;
    // One roster saved in both encodings. The wording must follow the encoding that was read: the
    // GB18030 file is told that it has the kind that loses characters, the UTF-8 file is not.
    gb[1].name = QStringLiteral("王?");
    row("question mark in gb18030", toGb18030(toText(gb)), false, 2, 100, {},
        {at(3, kNameColumn, "E",
            QStringLiteral(
                "原来的字符在保存文件时丢失了。文件被存成了存不下这个字符的编码，例如"
                "“CSV（逗号分隔）”只能存 GBK 里的字，生僻字会变成「?」（本文件正是这种编码）"))});
    row("question mark in utf-8", toCsv(gb), false, 2, 100, {},
        {at(3, kNameColumn, "E",
            QStringLiteral("生僻字会变成「?」；丢失的字无法从文件中找回，请在电子表格中另存为"
                           "“CSV UTF-8（逗号分隔）”后重新导出"))});
}

void TestIntake::findingsUnderOptions()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, strict);
    QFETCH(int, decimals);
    QFETCH(int, max);
    QFETCH(QStringList, confirmed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, secrets);

    IntakeOptions options;
    options.strict = strict;
    options.scoreDecimals = decimals;
    options.scoreMax = max;
    options.confirmedIds = u16(confirmed);
    const QtIntake result = intake(csv, options);
    // Formats every finding as it would be printed. The list serves as the failure text and as
    // what is searched for secrets, so the search covers the file name and place as well as the
    // message.
    QStringList got;
    for (const QtFinding &f : result.findings)
        got << formatFinding(QStringLiteral("f"), f);
    QVERIFY2(int(result.findings.size()) == expected.size(), qPrintable(got.join(u'\n')));
    bool errors = false;
    for (int i = 0; i < expected.size(); ++i) {
        // The first three parts are line, column and severity. A phrase may contain a colon
        // itself, which is why the remaining parts are joined again before the comparison.
        const QStringList parts = expected[i].split(u':');
        const QtFinding &f = result.findings[size_t(i)];
        QCOMPARE(f.line, parts[0].toInt());
        QCOMPARE(f.column, parts[1].toInt());
        const bool error = parts[2] == u"E";
        errors = errors || error;
        QCOMPARE(f.severity, error              ? Severity::Error
                             : parts[2] == u"N" ? Severity::Note
                                                : Severity::Warning);
        QVERIFY2(f.message.contains(parts.mid(3).join(u':')), qPrintable(f.message));
    }
    QCOMPARE(result.hasErrors(), errors);
    // Every line but the header and the titles above it is a record.
    const auto titles =
        std::count_if(result.findings.begin(), result.findings.end(), [](const QtFinding &f) {
            return f.severity == Severity::Note && f.line > 0 && f.column == 0;
        });
    // Each line ends in \n, so the count of \n less the header and the titles is the number of
    // records. With a title, a header and four records that is 6 - 1 - 1 = 4. A row with quoted
    // line breaks or blank lines would not fit this sum.
    if (!errors)
        QCOMPARE(int(result.records.size()), int(csv.count('\n')) - 1 - int(titles));
    const QStringList hidden = secrets + templateIds();
    for (const QString &line : got) {
        for (const QString &s : hidden)
            QVERIFY2(!line.contains(s), qPrintable(line));
    }
}

// Bytes that fit no accepted encoding. Each row gives the line, the column and the byte offset
// that the single message must name, the offset counted from 1.
void TestIntake::undecodableBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("phrase");

    const QString text = toText(templateRecords());

    QByteArray gb = toGb18030(text);
    const QByteArray gbName = toGb18030(QStringLiteral("欧阳明华"));
    const qsizetype gbAt = gb.indexOf(gbName);
    // Goes in front of the third record's name, so the bad byte is at the name's own column.
    // indexOf counts from 0, hence the + 1 in the expected text.
    gb.insert(gbAt, '\xFF');
    QTest::newRow("gb18030")
        << gb << 4 << kNameColumn
        << QStringLiteral("按 GB18030 读，第 4 行（文件第 %1 字节，从 1 起数）的字节 0xFF 无效")
               .arg(gbAt + 1);

    QByteArray utf8 = text.toUtf8();
    const qsizetype utf8At = utf8.indexOf(QStringLiteral("欧阳明华").toUtf8());
    // Each of these characters takes three bytes in UTF-8, so the byte stands after one whole
    // character. That moves the column by one, and the offset counted from 1 is utf8At + 3 + 1.
    utf8.insert(utf8At + 3, '\xFF'); // after the first character
    QTest::newRow("utf-8")
        << utf8 << 4 << kNameColumn + 1
        << QStringLiteral("第 4 行（文件第 %1 字节，从 1 起数）的字节 0xFF").arg(utf8At + 4);

    QTest::newRow("neither") << QByteArray("\xFF") + text.toUtf8() << 1 << 1
                             << QStringLiteral(
                                    "第 1 行（文件第 1 字节，从 1 起数）的字节 0xFF 既不是有效的 "
                                    "UTF-8 也不是有效的 GB18030");
    // The mark commits the file to UTF-8, so GB18030 text behind it is not accepted. Its three
    // bytes count towards the offset, which is 4, but not towards the column, which is still 1.
    QTest::newRow("bom then gb18030")
        << QByteArray("\xEF\xBB\xBF") + toGb18030(text) << 1 << 1
        << QStringLiteral("以 UTF-8 的 BOM 开头，但第 1 行（文件第 4 字节");
    // Two bytes for each UTF-16 unit, behind the FF FE mark. The message must name the encoding
    // and not just call the first byte invalid.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE") +
                                   QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                              text.size() * 2)
                            << 1 << 1 << QStringLiteral("UTF-16");
}

void TestIntake::undecodableBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, phrase);

    const QtIntake result = intake(bytes);
    // An empty encoding name is how the result says that nothing could be decoded. There are then
    // no records and exactly one finding, since no later check has any text to work on.
    QVERIFY(result.encoding.isEmpty());
    QVERIFY(result.records.empty());
    QCOMPARE(result.findings.size(), size_t(1));
    const QtFinding &f = result.findings[0];
    QCOMPARE(f.severity, Severity::Error);
    QCOMPARE(f.line, line);
    QCOMPARE(f.column, column);
    QVERIFY2(f.message.contains(phrase), qPrintable(f.message));
    QVERIFY(f.message.contains(QStringLiteral("重新导出")));
}

void TestIntake::damagedUtf8ReadAsGb18030()
{
    // Runs of an even number of Chinese characters in UTF-8 can happen to be
    // valid GB18030, so a damaged UTF-8 file may decode as GB18030 junk. (A
    // proper header prevents it: 准考证号 never is.) The header then fails,
    // and the error says where UTF-8 broke.
    const QList<Rec> t = templateRecords();
    // The header leaves out 准考证号 so that the bytes can pass as GB18030 at all.
    QString text = QStringLiteral("身份证号,姓名,成绩\n");
    for (int i = 0; i < 2; ++i)
        text += QStringList{t[i].id, t[i].name, t[i].score}.join(u',') + u'\n';
    QByteArray bytes = text.toUtf8();
    const qsizetype at = bytes.indexOf(QStringLiteral("王芳").toUtf8());
    // A 0x81 cannot begin a character in UTF-8, so this is where that reading breaks. In GB18030
    // the two bytes form one character, which keeps the byte pairs after them in step.
    bytes.insert(at, "\x81\x81");
    // The offset returned here counts from 0 and the message counts from 1, so the text below
    // expects at + 1.
    QCOMPARE(csv::firstInvalidUtf8(bytesOf(bytes)), std::optional<std::size_t>(at));

    const QtIntake result = intake(bytes);
    QCOMPARE(result.encoding, QStringLiteral("GB18030"));
    QCOMPARE(result.findings.size(), size_t(1));
    const QtFinding &f = result.findings[0];
    QCOMPARE(f.severity, Severity::Error);
    QCOMPARE(f.line, 1);
    QVERIFY2(f.message.contains(QStringLiteral("表头缺少必需的列")), qPrintable(f.message));
    QVERIFY2(f.message.contains(
                 QStringLiteral("按 UTF-8 读，第 3 行（文件第 %1 字节，从 1 起数）的字节 0x81 无效")
                     .arg(at + 1)),
             qPrintable(f.message));
}

// The three shapes of a printed finding. A column of 0 leaves out the column, and a line of 0
// leaves out both numbers.
void TestIntake::formatsFindings_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cell") << int(Severity::Error) << 3 << 20
                          << QStringLiteral("名单.csv:3:20: 错误: 消息");
    QTest::newRow("line") << int(Severity::Warning) << 2 << 0
                          << QStringLiteral("名单.csv:2: 警告: 消息");
    QTest::newRow("file") << int(Severity::Error) << 0 << 0
                          << QStringLiteral("名单.csv: 错误: 消息");
}

void TestIntake::formatsFindings()
{
    QFETCH(int, severity);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QtFinding f{Severity(severity), line, column, QStringLiteral("消息")};
    QCOMPARE(formatFinding(QStringLiteral("名单.csv"), f), expected);
}

void TestIntake::masksIdCards()
{
    const QString id = templateRecords()[0].id;
    const auto mask = [](const QString &value) {
        return qs(maskIdCard(u16(value)));
    };
    // An 18-character number keeps its first six and last four characters with eight stars between
    // them.
    QCOMPARE(mask(id), id.left(6) + QStringLiteral("********") + id.right(4));
    QCOMPARE(mask(QString()), QString());

    // Whatever its length, a number is never shown whole, and the mask
    // keeps the length so a wrong length is still visible.
    const QString digits = QStringLiteral("3401021990030712345678901234567890");
    // Tries each length from 1 to 34. Below 15 the test asks only for an equal length and at least
    // one star. From 15 on the visible ends are fixed at six and four, so a 15-digit number must
    // show five stars.
    for (int n = 1; n <= digits.size(); ++n) {
        const QString value = digits.left(n);
        const QString masked = mask(value);
        QCOMPARE(masked.size(), value.size());
        QVERIFY2(masked != value, qPrintable(masked));
        QVERIFY(masked.contains(u'*'));
        if (n >= 15) {
            QVERIFY(masked.startsWith(value.left(6)));
            QVERIFY(masked.endsWith(value.right(4)));
            QCOMPARE(masked.count(u'*'), n - 10);
        }
    }
    // A pair is one character and is never cut in half.
    const QString wide = QStringLiteral("\U00020000\U00020001\U00020002\U00020003");
    const QString masked = mask(wide);
    // Four characters, each a surrogate pair, come out as the first, two stars and the last.
    // Counting UTF-16 units would have given eight places and could have left half a pair at
    // either end.
    QCOMPARE(masked, QStringLiteral("\U00020000**\U00020003"));
}

void TestIntake::handlesLargeInputs()
{
    // More records than any roster can hold, however short its texts:
    // checked in full, refused once.
    constexpr int kCount = 170000;
    QString text = header() + u'\n';
    text.reserve(kCount * 48);
    IntakeOptions confirming; // about one number in 1,100 ends in 000
    for (int i = 0; i < kCount; ++i) {
        // Each thousand rows share a birth date and the sequence runs from 0 to 999 within it, so
        // no two numbers are equal. There are 170 dates. Days stop at 28 and months reach 7, so
        // each date exists.
        const int j = i / 1000;
        const QString birth = QStringLiteral("1985%1%2")
                                  .arg(j / 28 + 1, 2, 10, QLatin1Char('0'))
                                  .arg(j % 28 + 1, 2, 10, QLatin1Char('0'));
        const QString name =
            QString(QChar(char16_t(0x4E00 + i % 100))) + QChar(char16_t(0x4E00 + (i / 100) % 1000));
        const QString id = idWith(QStringLiteral("320102"), birth, i % 1000);
        // Some of the generated numbers end in 000 by chance. They are confirmed here, since
        // otherwise each would add a finding and hide the single one this test is about.
        if (id.endsWith(QStringLiteral("000")))
            confirming.confirmedIds.push_back(u16(id));
        text += id + u',' + QStringLiteral("2024%1").arg(i, 7, 10, QLatin1Char('0')) + u',' + name +
                QStringLiteral(",60\n");
    }
    // Makes sure that such numbers did occur. With none the confirmations would be empty and
    // untested at this size.
    QVERIFY(confirming.confirmedIds.size() > 50);
    const QtIntake many = intake(text.toUtf8(), confirming);
    QCOMPARE(many.findings.size(), size_t(1));
    QCOMPARE(many.findings[0].severity, Severity::Error);
    QCOMPARE(many.findings[0].line, kMaxRecords + 2); // the first record past the limit
    // Said as the sealer says it, with where the excess begins.
    QCOMPARE(many.findings[0].message,
             qs(tooManyRecords(kCount)) + QStringLiteral("（本行是第 161281 条，从这里起超出）"));
    QVERIFY(many.findings[0].message.contains(QStringLiteral("一份名单最多 161280 条记录")));
    // The list stops at the limit, while the message gives the full count of 170000: rows past the
    // limit are counted but not kept.
    QCOMPARE(many.records.size(), size_t(kMaxRecords));

    // One 10 MiB cell: found wrong in one pass, described by its length.
    constexpr int kHuge = 10 << 20;
    // A value of ten million digits has the wrong length and nothing else to report. The bound on
    // the message size shows that the cell is not copied into it.
    const QString hugeId(kHuge, u'1');
    const QtIntake huge = intake(withField(1, Id, hugeId));
    QCOMPARE(huge.findings.size(), size_t(1));
    QCOMPARE(huge.findings[0].line, 3);
    QVERIFY(huge.findings[0].message.contains(QStringLiteral("实为 %1 位").arg(kHuge)));
    QVERIFY(huge.findings[0].message.size() < 200);

    // And quoted, with doubled quotes, in an ignored column.
    QString quoted = header() + QStringLiteral(",备注\n");
    // Each group of four letters becomes a letter, two quotes and a letter, so the text keeps its
    // length but is full of doubled quotes for the reader to undo.
    const QString big =
        u'"' + QString(kHuge / 2, u'a').replace(QStringLiteral("aaaa"), QStringLiteral("a\"\"a")) +
        u'"';
    for (const Rec &r : templateRecords())
        quoted += QStringList{r.id, r.ticket, r.name, r.score, big}.join(u',') + u'\n';
    const QtIntake bigQuoted = intake(quoted.toUtf8());
    QCOMPARE(bigQuoted.errorCount(), 0);
    QCOMPARE(bigQuoted.records.size(), size_t(4));

    // A file of nothing but bad rows is reported in bounded form.
    QString hopeless = header() + u'\n';
    for (int i = 0; i < 5000; ++i)
        hopeless += QStringLiteral("a,b,c,d\n");
    // Each of the 5000 rows is wrong in all four cells, which makes 20000 errors. The list is cut
    // at kMaxListedFindings, but errorCount() must still give the full number, so the two may not
    // be used for each other.
    const QtIntake bad = intake(hopeless.toUtf8());
    // Past the cut-off only the notes on whole columns are added, first.
    const auto listed =
        std::count_if(bad.findings.begin(), bad.findings.end(),
                      [](const QtFinding &f) { return f.severity != Severity::Note; });
    QCOMPARE(listed, kMaxListedFindings);
    // One note for each field, since each column is wrong throughout. The notes come on top of the
    // listing limit and do not use it up.
    QCOMPARE(bad.findings.size() - size_t(listed), size_t(cells::kFields));
    QCOMPARE(bad.findings.front().severity, Severity::Note);
    QVERIFY(bad.findings.front().message.contains(QStringLiteral("整列")));
    QCOMPARE(bad.errorCount(), 5000 * 4);
    QVERIFY(bad.hasErrors());
}

void TestIntake::survivesMutatedInput()
{
    // Deterministic damage to the template: whatever comes in, the intake
    // answers with well-formed findings and never passes a file it cannot read.
    quint64 state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const QByteArray utf8 = toCsv(templateRecords());
    const QByteArray gb = toGb18030(toText(templateRecords()));
    // Characters the reader treats specially, a zero byte, and bytes that break or begin
    // multi-byte characters. The elements are single bytes, so sizeof gives their number, and the
    // zero is written out as one of them.
    const char inserts[] = {'"', ',', '\r', '\n', '\xFF', '\xE4', '\x81', '\0', ' ', 'x'};
    const QStringList ids = templateIds();

    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = (round % 2) ? gb : utf8;
        // One to four edits in a round, each replacing, inserting or removing one byte. The loop
        // condition stops at an empty array, because the remainder below cannot be taken with a
        // size of 0.
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = qsizetype(next() % quint64(bytes.size()));
            switch (next() % 3) {
            case 0:
                bytes[at] = char(next());
                break;
            case 1:
                bytes.insert(at, inserts[next() % sizeof(inserts)]);
                break;
            default:
                bytes.remove(at, 1);
            }
        }
        const QtIntake result = intake(bytes);
        int lastLine = 0;
        for (const QtFinding &f : result.findings) {
            QVERIFY(f.line >= lastLine);
            lastLine = f.line;
            QVERIFY(f.column >= 0);
            QVERIFY(!f.message.isEmpty());
            // Only the undamaged numbers are searched for. A number changed by an edit is a
            // different text and is not covered by this check.
            for (const QString &id : ids)
                QVERIFY2(!f.message.contains(id), qPrintable(f.message));
        }
        // The two promises of the result: an unreadable file has one finding and it is an error,
        // and a file without errors has at least one record.
        if (result.encoding.isEmpty()) {
            QCOMPARE(result.findings.size(), size_t(1));
            QVERIFY(result.hasErrors());
        }
        if (!result.hasErrors())
            QVERIFY(!result.records.empty());
    }
}

void TestIntake::namesTakeTheCharactersQtDid()
{
    // The name checks ask libunistring for Unicode's categories; QtCore
    // answered them before, from the same Unicode version. Every code point
    // must still be judged as it was, or a release would refuse a name an
    // earlier one took (or let one through).
    const auto qtMayBeInName = [](char32_t c) {
        // Separator dots used in names. They must be let through first, because their category is
        // punctuation and the switch below would refuse them.
        if (c == 0xB7 || c == 0x2022 || c == 0x2027 || c == 0x30FB || c == 0xFF65)
            return true;
        switch (QChar::category(c)) {
        case QChar::Number_DecimalDigit:
        case QChar::Number_Other:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other:
            return false;
        // Letters and marks pass, and so do letter-like numbers such as 〇. Spaces pass as well,
        // since this question is about categories only and white space in a name is reported
        // separately, as badInput_data shows.
        default:
            return true;
        }
    };
    QStringList differ;
    // Goes through the whole code space, the surrogates included, and stops after ten differences
    // so that a wrong table gives a short message and not a million entries. isLetter is compared
    // on the same pass.
    for (char32_t c = 0; c <= 0x10FFFF && differ.size() < 10; ++c) {
        if (cells::mayBeInName(c) != qtMayBeInName(c) || isLetter(c) != QChar::isLetter(c))
            differ << QString::fromStdString(codeText(c));
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u' ')));
}

// Pairs a code point with the exact text a message shows for it. Visible characters appear between
// 「 and 」, invisible ones as their code and a name.
void TestIntake::namesInvisibleCharacters_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");

    const auto add = [](uint code, const char *text) {
        QTest::newRow(qPrintable(QString::fromStdString(codeText(code))))
            << code << QString::fromUtf8(text);
    };
    add(0x41, "「A」");
    add(0x4E00, "「一」");
    add(0x20000, "「\U00020000」");
    add(0xFFFD, "「\uFFFD」"); // visible, and named by the lost-character check
    add(0x20, "U+0020（空格）");
    add(0x09, "U+0009（制表符）");
    add(0x0D, "U+000D（回车符）");
    // Has no name of its own and falls back to the general one for control characters, as U+E0001
    // near the end does for format characters.
    add(0x7F, "U+007F（控制字符）");
    add(0x00A0, "U+00A0（不换行空格）");
    add(0x00AD, "U+00AD（软连字符）");
    add(0x061C, "U+061C（阿拉伯字母标记）");
    add(0x180E, "U+180E（蒙古文元音分隔符）");
    add(0x2003, "U+2003（长空格）");
    add(0x200B, "U+200B（零宽空格）");
    add(0x200C, "U+200C（零宽不连字）");
    add(0x200D, "U+200D（零宽连字）");
    add(0x200E, "U+200E（从左到右标记）");
    add(0x200F, "U+200F（从右到左标记）");
    add(0x202A, "U+202A（从左到右嵌入）");
    add(0x202B, "U+202B（从右到左嵌入）");
    add(0x202C, "U+202C（方向格式结束）");
    add(0x202D, "U+202D（从左到右强制）");
    add(0x202E, "U+202E（从右到左强制）");
    add(0x2060, "U+2060（零宽词连接符）");
    add(0x2066, "U+2066（从左到右隔离）");
    add(0x2067, "U+2067（从右到左隔离）");
    add(0x2068, "U+2068（首强字符隔离）");
    add(0x2069, "U+2069（方向隔离结束）");
    add(0x3000, "U+3000（全角空格）");
    add(0xFEFF, "U+FEFF（零宽不换行空格）");
    add(0xE0001, "U+E0001（格式字符）");
    // Half of a surrogate pair cannot be printed on its own, so it is named like the invisible
    // characters.
    add(0xDC00, "U+DC00（不成对的代理项）");
}

void TestIntake::namesInvisibleCharacters()
{
    QFETCH(uint, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(charText(code)), text);
    // Ties the two functions together: whatever charText does not put between 「 and 」, isInvisible
    // must report as invisible. A character added to one and not to the other fails here.
    QCOMPARE(isInvisible(code), !text.startsWith(u'「'));
}

// Runs the tests without creating an application object, which none of them needs. The class is
// defined in a .cpp file, so the generated .moc must be included after it for its slots to be
// known.
QTEST_APPLESS_MAIN(TestIntake)
#include "TestIntake.moc"
