// The .xlsx reader (roster/sheet) on workbooks that openpyxl wrote at build
// time and on hostile zips from Python's zipfile (tests/support/make-xlsx.py):
// each cell as stored, the sheet's shape, every refusal with the bound or the
// fault it names, and what a file is by its first bytes.
#include "roster/sheet/CellName.h"
#include "roster/sheet/FileKind.h"
#include "roster/sheet/NumberFormat.h"
#include "roster/sheet/Xlsx.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace roster::sheet;

// Lets Limits and FileKind be columns of test data, for addColumn and QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(roster::sheet::Limits)
Q_DECLARE_METATYPE(roster::sheet::FileKind)

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// A missing case ends the whole program. Empty bytes returned instead would be refused by the
// reader as well, and could be mistaken for the refusal a test is looking for.
std::vector<unsigned char> bytesOf(const QString &name)
{
    QFile f(QStringLiteral(SQ_XLSX_CASES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing case %s", qPrintable(f.fileName()));
    const QByteArray data = f.readAll();
    return {data.begin(), data.end()};
}

// An empty sheet name asks for the first sheet, and default Limits are the bounds the reader
// normally applies.
WorkbookResult read(const QString &file, const QString &sheet = {}, const Limits &limits = {})
{
    return readWorkbook(bytesOf(file), sheet.toStdString(), limits);
}

} // namespace

// The tests share no state: each reads the workbooks it needs afresh, so they can run singly or in
// any order. Most are pairs, where the _data function fills a table and its partner runs once for
// each row.
class TestXlsx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells_data();
    void cells();
    void sheetShape();
    void refusals_data();
    void refusals();
    void sniffs_data();
    void sniffs();
    void readsFiles();
    void cellNames();
    void dateFormats_data();
    void dateFormats();
    void builtInDates();
};

void TestXlsx::cells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<bool>("present");
    // Carried as an int, because CellKind is not declared as a metatype above.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<QString>("format");

    const QString roster = QStringLiteral("roster.xlsx");
    const QString list = QStringLiteral("名单");
    // Expects a cell in the sheet 名单 of roster.xlsx. Format and formula come last with defaults,
    // so a row names them just where they matter.
    auto cell = [&](const char *row, const char *ref, CellKind kind, const QString &value,
                    const QString &format = QStringLiteral("General"), bool formula = false) {
        QTest::newRow(row) << roster << list << QString::fromLatin1(ref) << true << int(kind)
                           << value << formula << format;
    };
    // The kind, value, formula and format given here are fillers: cells() returns before comparing
    // them when no cell is expected.
    auto absent = [&](const char *row, const char *ref) {
        QTest::newRow(row) << roster << list << QString::fromLatin1(ref) << false << 0 << QString()
                           << false << QString();
    };
    cell("title above the header, merged", "A1", CellKind::Text,
         QStringLiteral("2024年霁县教育系统公开招聘教师笔试成绩"));
    absent("merged, not top-left", "B1");
    cell("header", "D2", CellKind::Text, QStringLiteral("成绩"));
    cell("ID as text", "A3", CellKind::Text, QStringLiteral("340822199001010018"), "@");
    cell("ticket as text keeps its zero", "B3", CellKind::Text, QStringLiteral("0240301001"), "@");
    cell("unknown attributes passed over", "C3", CellKind::Text, QStringLiteral("张伟"));
    // The value is the stored number, not the rounded one that the format "0" would display.
    cell("45.5 shown with no decimals", "D3", CellKind::Number, QStringLiteral("45.5"), "0");
    cell("boolean", "E3", CellKind::Boolean, QStringLiteral("1"));
    // Fifteen significant digits are left of the eighteen: written out, the number is
    // 340828199208151000, so the last three characters of the ID are lost. The reader hands over
    // the stored text and does not expand it.
    cell("18-digit ID stored as a number", "A4", CellKind::Number,
         QStringLiteral("3.40828199208151E+17"));
    cell("ticket as a number", "B4", CellKind::Number, QStringLiteral("240301002"));
    cell("rich text runs joined, phonetic left out", "C4", CellKind::Text, QStringLiteral("王 芳"));
    // A formula's cell has the kind of its saved result, and the formula flag is what sets it
    // apart from a typed value.
    cell("formula's saved number", "D4", CellKind::Number, QStringLiteral("45.25"), "0.00", true);
    cell("formula's saved text", "E4", CellKind::Text, QStringLiteral("不合格"), "General", true);
    cell("in a hidden row", "A5", CellKind::Text, QStringLiteral("34081119970707003X"));
    cell("inline string", "C5", CellKind::Text, QStringLiteral("李娜"));
    cell("absent as text", "D5", CellKind::Text, QStringLiteral("缺考"));
    // The cell still exists, with kind Empty and the formula flag set, so a caller can tell an
    // uncalculated formula from a cell that is not there.
    cell("formula with no saved result", "E5", CellKind::Empty, QString(), "General", true);
    absent("sparse row, skipped column", "B6");
    // The format alone makes this number a date, and the value stays the serial day as stored:
    // 45458 is 15 June 2024. C7 below holds the same day as ISO text, which is left as text.
    cell("date by a custom format", "D6", CellKind::Date, QStringLiteral("45458"), "yyyy-mm-dd");
    cell("error", "A7", CellKind::Error, QStringLiteral("#N/A"));
    // Built-in formats are known by their number, so this code is the one the reader supplies for
    // 14.
    cell("date by built-in format 14", "B7", CellKind::Date, QStringLiteral("45458"), "yyyy/m/d");
    cell("stored as an ISO date", "C7", CellKind::Date, QStringLiteral("2024-06-15T00:00:00"));
    cell("custom number format", "D7", CellKind::Number, QStringLiteral("88.25"), "0.0");
    // The number keeps its spelling and is not turned into 0.001. The d in [Red] must not be taken
    // for a day.
    cell("exponent as written, colour is no date", "E7", CellKind::Number, QStringLiteral("1E-3"),
         "[Red]0.00");
    // Row 8 is not in the sheet's rows at all, so the lookup has to cope with a missing row as
    // well as a missing cell.
    absent("row with no cells", "A8");
    // 32765 characters of one UTF-16 unit and a last one of two units make exactly 32767, the most
    // that is accepted. Counted in UTF-8 bytes the text would be far over.
    cell("Excel's longest text", "A9", CellKind::Text,
         QString(32765, QChar(u'字')) + QString::fromUcs4(U"\U00020000"));
    // Escapes have the form _xHHHH_. The carriage return is decoded, while text that itself reads
    // _x0041_ has to come through as it is and not become an A.
    cell("Excel's escapes", "B9", CellKind::Text, QStringLiteral("第一行\r第二行_x0041_"));

    // The expected text belongs to the first sheet, so a reader that went looking for the roster
    // by itself would fail here.
    QTest::newRow("first sheet by default")
        << roster << QString() << "A1" << true << int(CellKind::Text)
        << QStringLiteral("第二个工作表是名单") << false << "General";
    // Being hidden does not keep a sheet from being read when it is asked for by name.
    QTest::newRow("a hidden sheet by name")
        << roster << QStringLiteral("备用") << "A1" << true << int(CellKind::Text)
        << QStringLiteral("备用") << false << "General";
    // Here the XML elements carry a namespace prefix, so a reader that compared raw tag names
    // would find no cells.
    QTest::newRow("under a namespace prefix")
        << QStringLiteral("prefixed.xlsx") << QString() << "B2" << true << int(CellKind::Number)
        << QStringLiteral("45.5") << false << "General";
    QTest::newRow("inline text under a prefix")
        << QStringLiteral("prefixed.xlsx") << QString() << "A2" << true << int(CellKind::Text)
        << QStringLiteral("张伟") << false << "General";
}

void TestXlsx::cells()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, ref);
    QFETCH(bool, present);
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(bool, formula);
    QFETCH(QString, format);

    const WorkbookResult result = read(file, sheet);
    QVERIFY2(result.ok(), result.error.c_str());
    const std::optional<CellRef> at = parseCellRef(ref.toStdString());
    QVERIFY(at);
    // Looks the cell up by its row and column numbers in the sheet, both counted from 1, not by
    // positions in the vectors.
    const Cell *c = result.workbook.sheet.cell(at->row, at->column);
    QCOMPARE(c != nullptr, present);
    // For an absent cell the test is done, and going on would dereference null.
    if (!c)
        return;
    QCOMPARE(c->column, at->column);
    QCOMPARE(int(c->kind), kind);
    QCOMPARE(q(c->value), value);
    QCOMPARE(c->formula, formula);
    // The cell does not hold its format code; the sheet finds it for the cell.
    QCOMPARE(q(result.workbook.sheet.formatOf(*c).code), format);
}

void TestXlsx::sheetShape()
{
    const WorkbookResult result = read(QStringLiteral("roster.xlsx"), QStringLiteral("名单"));
    QVERIFY2(result.ok(), result.error.c_str());
    const Workbook &w = result.workbook;

    std::vector<std::pair<QString, SheetState>> sheets;
    for (const SheetInfo &s : w.sheets)
        sheets.emplace_back(q(s.name), s.state);
    // The sheets come in workbook order, and hidden ones are listed with their state rather than
    // left out.
    const std::vector<std::pair<QString, SheetState>> expected = {
        {QStringLiteral("说明"), SheetState::Visible},
        {QStringLiteral("名单"), SheetState::Visible},
        {QStringLiteral("备用"), SheetState::Hidden},
        {QStringLiteral("内部"), SheetState::VeryHidden}};
    QVERIFY(sheets == expected);
    QCOMPARE(q(w.sheet.name), QStringLiteral("名单"));
    // Serial days count from the 1900 date system, on which the dates in cells_data rest.
    QVERIFY(!w.date1904);

    std::vector<int> numbers;
    std::vector<int> hidden;
    for (const Row &r : w.sheet.rows) {
        numbers.push_back(r.number);
        if (r.hidden)
            hidden.push_back(r.number);
        // Columns must rise strictly, which also rules out two cells for one column. Starting at 1
        // lets a row with no cells or one cell pass.
        for (std::size_t i = 1; i < r.cells.size(); ++i)
            QVERIFY(r.cells[i - 1].column < r.cells[i].column);
    }
    // Rows are sparse: row 8 has no cells and is left out, so row 9 stands at index 7. Code has to
    // go by number, not by index.
    QCOMPARE(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    QCOMPARE(hidden, std::vector<int>{5});
    // D6 is one of the two cells. The skipped B6 gets no empty placeholder.
    QCOMPARE(w.sheet.row(6)->cells.size(), std::size_t(2));
    // Columns E, G and H, counted from 1. Column 6 between them is visible, so the check below
    // would catch a range filled in too widely.
    QCOMPARE(w.sheet.hiddenColumns, (std::vector<int>{5, 7, 8}));
    QVERIFY(w.sheet.columnHidden(7) && !w.sheet.columnHidden(6));
    QCOMPARE(w.sheet.merged.size(), std::size_t(1));
    const Range &m = w.sheet.merged[0];
    // A1:E1, with both ends included. This is the merge that leaves B1 absent in cells_data.
    QCOMPARE((std::vector<int>{m.firstRow, m.firstColumn, m.lastRow, m.lastColumn}),
             (std::vector<int>{1, 1, 1, 5}));
}

void TestXlsx::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<Limits>("limits");
    QTest::addColumn<QStringList>("says");

    // The fragments in says must all appear in the message. Limits and sheet are optional and stay
    // at the reader's defaults and the first sheet.
    auto row = [](const char *name, const char *file, const QStringList &says,
                  const Limits &limits = {}, const QString &sheet = {}) {
        QTest::newRow(name) << QString::fromLatin1(file) << sheet << limits << says;
    };
    // Starts from the default limits and changes just what the row is about, so the other bounds
    // stay in force.
    auto with = [](auto change) {
        Limits l;
        change(l);
        return l;
    };
    row("cut short", "truncated.xlsx", {"已损坏或不完整", "另存为 .xlsx"});
    // The sheet is named because the damage is in sheet2.xml, and the default would be the first
    // sheet.
    row("deflate data damaged", "deflate-damaged.xlsx", {"「xl/worksheets/sheet2.xml」", "已损坏"},
        {}, QStringLiteral("名单"));
    row("CRC mismatch", "crc-mismatch.xlsx", {"「xl/worksheets/sheet1.xml」", "校验值"});
    row("zip bomb by its ratio", "bomb.xlsx", {"250 倍"});
    row("zip bomb by a part's size", "bomb.xlsx", {"「xl/worksheets/sheet1.xml」", "8 MiB"},
        with([](Limits &l) {
            // Lifts the ratio bound, which would otherwise refuse this file first, as in the row
            // above. The part's size then has to stop it: 8 << 20 is 8388608 bytes, shown as 8
            // MiB.
            l.inflateRatio = UINT64_MAX;
            l.partBytes = std::uint64_t(8) << 20;
        }));
    // With the ratio out of the way, the false length in the header must be noticed from the data
    // itself.
    row("zip bomb whose header understates it", "bomb-understated.xlsx", {"校验值或长度"},
        with([](Limits &l) { l.inflateRatio = UINT64_MAX; }));
    // This bound is on the sum over the parts, so the message gives the total and no single part.
    row("inflated bytes of all parts", "roster.xlsx", {"合计超过 65536 字节"},
        with([](Limits &l) { l.inflatedBytes = 65536; }), QStringLiteral("名单"));
    // A DOCTYPE is refused whether it stands in a sheet or, as in the next row, in the workbook
    // part, and the message names the part.
    row("DOCTYPE with entities", "doctype-entities.xlsx",
        {"DOCTYPE", "「xl/worksheets/sheet1.xml」"});
    row("DOCTYPE with an external entity", "doctype-external.xlsx",
        {"DOCTYPE", "「xl/workbook.xml」"});
    row("a million rows", "million-rows.xlsx", {"200000 行", "「名单」"});
    row("rows by the limits", "roster.xlsx", {"3 行"}, with([](Limits &l) { l.rows = 3; }),
        QStringLiteral("名单"));
    row("cells", "roster.xlsx", {"10 个"}, with([](Limits &l) { l.cells = 10; }),
        QStringLiteral("名单"));
    // A shared string is named by its place in the table, an inline one in the next row by its
    // cell, so that the user can find either.
    row("shared string over 32767 characters", "huge-shared-string.xlsx",
        {"第 3 个字符串", "32767 个字符"});
    row("inline string over 32767 UTF-16 units", "huge-inline-string.xlsx", {"A2", "32767 个字符"});
    // The bound applies to the workbook's string table, so it takes effect without choosing the
    // sheet 名单.
    row("shared strings", "roster.xlsx", {"5 个字符串"},
        with([](Limits &l) { l.sharedStrings = 5; }));
    row("text held", "roster.xlsx", {"1000 字节"}, with([](Limits &l) { l.textBytes = 1000; }));
    // 名单 has a single merged range, so a bound of zero is the one that refuses it.
    row("merged ranges", "roster.xlsx", {"合并单元格", "0 处"},
        with([](Limits &l) { l.mergedRanges = 0; }), QStringLiteral("名单"));
    row("file size", "roster.xlsx", {"1000 字节"}, with([](Limits &l) { l.fileBytes = 1000; }));
    row("zip entries", "roster.xlsx", {"3 个部件"}, with([](Limits &l) { l.zipEntries = 3; }));
    row("duplicate sheet names", "duplicate-sheets.xlsx", {"两个工作表都叫「名单」", "改名"});
    // Sheet names that differ only in case count as the same, as they do in Excel.
    row("duplicate sheet names but for case", "duplicate-sheets-case.xlsx", {"「ROSTER」"});
    row("no sheet", "no-sheet.xlsx", {"没有工作表"});
    // Hidden and very hidden sheets are listed too, both marked as hidden.
    row("sheet not there, names listed", "roster.xlsx",
        {"「成绩」", "「说明」「名单」「备用」（隐藏）「内部」（隐藏）"}, {},
        QStringLiteral("成绩"));
    row("shared string out of range", "bad-shared-index.xlsx", {"A1", "9999"});
    // XFD is column 16384, the last one, and XFE is the next.
    row("column beyond XFD", "beyond-xfd.xlsx", {"XFE1"});
    row("rows out of order", "rows-out-of-order.xlsx", {"第 1 行", "顺序"});
    row("OpenDocument", "spreadsheet.ods", {".ods", "另存为"});
    row("another zip", "document.docx", {"不是 Excel 工作簿"});
}

void TestXlsx::refusals()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(Limits, limits);
    QFETCH(QStringList, says);

    const WorkbookResult result = read(file, sheet, limits);
    QVERIFY2(!result.ok(), "read");
    const QString message = q(result.error);
    // Just the telling parts of a message are compared, so its wording can change around them. On
    // failure the whole message is printed.
    for (const QString &s : says)
        QVERIFY2(message.contains(s), qPrintable(message));
    // A refusal hands back no half-read workbook, even where the fault turns up after some rows,
    // as with the row limit.
    QVERIFY(result.workbook.sheets.empty() && result.workbook.sheet.rows.empty());
}

void TestXlsx::sniffs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileKind>("kind");
    // A refusal of readWorkbook for a file that is not an .xlsx.
    QTest::addColumn<QString>("says");

    // The vector is local to the lambda, so the returned QByteArray has to be a copy, which this
    // constructor makes.
    auto file = [](const char *name) {
        const std::vector<unsigned char> b = bytesOf(QString::fromLatin1(name));
        return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
    };
    QTest::newRow("xlsx") << file("roster.xlsx") << FileKind::Xlsx << QString();
    // The kind goes by the content, whatever the file is called.
    QTest::newRow("xlsx renamed .csv") << file("renamed.csv") << FileKind::Xlsx << QString();
    // The first bytes still tell what a truncated file was meant to be. It is readWorkbook that
    // refuses it, in refusals_data.
    QTest::newRow("xlsx cut short") << file("truncated.xlsx") << FileKind::Xlsx << QString();
    QTest::newRow("ods") << file("spreadsheet.ods") << FileKind::Ods << QStringLiteral(".ods");
    QTest::newRow("other zip") << file("document.docx") << FileKind::OtherZip
                               << QStringLiteral("xl/workbook.xml");
    // The length is given because the zero bytes would otherwise end the string after eight bytes.
    QTest::newRow("xls, et") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
                             << FileKind::OleCompound << QStringLiteral(".xls");
    QTest::newRow("CSV") << QByteArray("\xEF\xBB\xBF身份证号,准考证号,姓名,成绩\n")
                         << FileKind::Text << QStringLiteral("不是 .xlsx");
    // A file with no bytes counts as text, so sniffing must not read the signature without
    // checking the length.
    QTest::newRow("empty") << QByteArray() << FileKind::Text << QStringLiteral("不是 .xlsx");
    // The zip signature alone, with no entry after it to show that this is a workbook.
    QTest::newRow("PK and nothing more")
        << QByteArray("PK\x03\x04") << FileKind::OtherZip << QStringLiteral("xl/workbook.xml");
}

void TestXlsx::sniffs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileKind, kind);
    QFETCH(QString, says);

    // The span only points into bytes, which lives until the end of the test.
    const std::span<const unsigned char> span(reinterpret_cast<const unsigned char *>(bytes.data()),
                                              std::size_t(bytes.size()));
    QCOMPARE(sniffFileKind(span), kind);
    // Rows of kind Xlsx leave says empty, as being an .xlsx is no ground for refusal. The others
    // must also be turned away by readWorkbook, with a message that fits their kind.
    if (!says.isEmpty()) {
        const WorkbookResult result = readWorkbook(span, {});
        QVERIFY2(q(result.error).contains(says), result.error.c_str());
    }
}

void TestXlsx::readsFiles()
{
    const std::filesystem::path path = SQ_XLSX_CASES "/roster.xlsx";
    const FileBytes whole = readFile(path);
    QVERIFY2(whole.error.empty(), whole.error.c_str());
    QVERIFY(whole.bytes == bytesOf(QStringLiteral("roster.xlsx")));

    Limits small;
    // The bound is inclusive: one byte less than the file's size refuses it, and exactly its size
    // lets it through.
    small.fileBytes = whole.bytes.size() - 1;
    const FileBytes refused = readFile(path, small);
    // A refused file returns no bytes, not the part that would have fitted.
    QVERIFY(q(refused.error).contains(QStringLiteral("上限")) && refused.bytes.empty());
    small.fileBytes = whole.bytes.size();
    QVERIFY(readFile(path, small).error.empty());

    const FileBytes missing = readFile(SQ_XLSX_CASES "/no-such-file.xlsx");
    QVERIFY(q(missing.error).contains(QStringLiteral("无法打开")));
}

void TestXlsx::cellNames()
{
    // A CellRef is row first, then column, the reverse of how the name is written. Letters count
    // in base 26 without a zero: AZ is 26 + 26 = 52, BA is 2 * 26 + 1 = 53 and XFD is 24 * 676 + 6
    // * 26 + 4 = 16384.
    const std::pair<const char *, CellRef> names[] = {{"A1", {1, 1}},
                                                      {"D5", {5, 4}},
                                                      {"Z9", {9, 26}},
                                                      {"AA10", {10, 27}},
                                                      {"AZ3", {3, 52}},
                                                      {"BA3", {3, 53}},
                                                      {"XFD1048576", {1048576, 16384}}};
    // Both directions are checked, so that cellName and parseCellRef stay each other's inverse.
    for (const auto &[name, ref] : names) {
        QCOMPARE(cellName(ref.row, ref.column), std::string(name));
        const std::optional<CellRef> parsed = parseCellRef(name);
        QVERIFY2(parsed && parsed->row == ref.row && parsed->column == ref.column, name);
    }
    // Parsing is strict. One past the last column or row, row zero, a leading zero, small letters,
    // a missing part, anything after the row number, dollar signs and an empty name give no
    // result.
    for (const char *wrong : {"XFE1", "A0", "A01", "a1", "A1048577", "1A", "A", "A1B", "$A$1", ""})
        QVERIFY2(!parseCellRef(wrong), wrong);
}

void TestXlsx::dateFormats_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");
    // Times and elapsed times in brackets count as dates too. Quoted text between the letters and
    // a locale prefix such as [$-804] must not hide them.
    for (const char *code : {"yyyy-mm-dd", "yyyy\"年\"m\"月\"d\"日\"", "[h]:mm:ss", "[ss]",
                             "[$-804]yyyy/m/d", "h:mm AM/PM", "mm:ss.0", "d-mmm"})
        QTest::newRow(code) << QString::fromUtf8(code) << true;
    // These hold letters or signs that could be mistaken for a date: a colour name, the exponent's
    // E, quoted text, a character after a backslash, and the ones after _ and *, which set spacing
    // and fill.
    for (const char *code :
         {"General", "0", "0.00", "@", "[Red]0.00", "0.0 \"分\"", "0.0\\h",
          "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", "0.00E+00", "#,##0;[Red]-#,##0", "*s0"})
        QTest::newRow(code) << QString::fromUtf8(code) << false;
}

void TestXlsx::dateFormats()
{
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(isDateFormatCode(code.toStdString()), date);
}

void TestXlsx::builtInDates()
{
    // The built-in dates and times, and only those, by their codes.
    for (int id = 0; id < 60; ++id) {
        // Covers the gaps between the ranges as well, so 23 to 26, 37 to 44, 48, 49 and 59 must
        // not be flagged as dates.
        const bool builtInDate = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                                 (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        // Each number is passed with its own built-in code, so a wrong entry in that table can
        // show up here as a wrong date flag.
        QCOMPARE(makeNumberFormat(id, std::string(builtInFormatCode(id))).date, builtInDate);
    }
}

QTEST_GUILESS_MAIN(TestXlsx)
#include "TestXlsx.moc"
