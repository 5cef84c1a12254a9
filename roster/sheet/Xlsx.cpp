/*
 * Turns the bytes of an .xlsx file into a workbook holding the list of sheets and the contents of
 * one chosen sheet. Reading goes from file kind to zip, workbook part, relationships, styles and
 * shared strings, and ends with the sheet, which needs the results of the earlier steps. The first
 * error ends the run and is returned as a message for the user in place of a workbook. The lookups
 * on rows, cells and hidden columns are binary searches and rely on ascending order. Loading the
 * file from disk is a separate step with the same size limit.
 */
#include "roster/sheet/Xlsx.h"

#include "roster/sheet/SheetPart.h"
#include "roster/sheet/Text.h"
#include "roster/sheet/WorkbookParts.h"
#include "roster/sheet/XmlStream.h"
#include "roster/sheet/ZipArchive.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace roster::sheet {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationships = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kDefaultStyles = "xl/styles.xml";
constexpr std::string_view kDefaultSharedStrings = "xl/sharedStrings.xml";

const char *const kSaveAsXlsx =
    "请在 Excel 或 WPS 里打开它，另存为「Excel 工作簿（*.xlsx）」后再试";

std::string notXlsx(FileKind kind)
{
    switch (kind) {
    case FileKind::OleCompound:
        return std::string(
                   "这是 Excel 97–2003 工作簿（.xls）、WPS 表格（.et）或设了打开密码的工作簿，"
                   "本工具只读 .xlsx：") +
               kSaveAsXlsx + "（设了密码的，先去掉打开密码）";
    case FileKind::Ods:
        return std::string("这是 OpenDocument 表格（.ods），本工具只读 .xlsx：") + kSaveAsXlsx;
    case FileKind::OtherZip:
        return "这是一个压缩文件，但不是 Excel 工作簿（里面没有 "
               "xl/workbook.xml）：请确认选对了文件";
    // Both leave the switch for the general message below; readWorkbook does not call this for
    // Xlsx.
    case FileKind::Text:
    case FileKind::Xlsx:
        break;
    }
    return "这不是 .xlsx 工作簿（文件开头不是 .xlsx 的格式）：请确认选对了文件";
}

std::string missingPart(std::string_view part)
{
    return "文件里缺少部件" + text::quoted(part) +
           "，不是完整的 Excel 工作簿：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";
}

// Streams `part` of `zip` through `handler`; `finish` runs after the last
// chunk when the handler has more to check.
std::string parsePart(ZipArchive &zip, std::string_view part, XmlHandler &handler)
{
    XmlStream xml{std::string(part), handler};
    // The callback hands the XML error of a chunk back to the zip reader. The closing check of the
    // XML runs only after a read without error, so it cannot replace an earlier message.
    std::string error = zip.read(part, [&](std::string_view chunk) { return xml.feed(chunk); });
    if (error.empty())
        error = xml.finish();
    return error;
}

std::string sheetList(const std::vector<SheetInfo> &sheets)
{
    std::string list;
    for (const SheetInfo &s : sheets) {
        list += text::quoted(s.name);
        if (s.state != SheetState::Visible)
            list += "（隐藏）";
    }
    return list;
}

} // namespace

const Cell *Row::cell(int column) const
{
    // lower_bound gives the first cell at or after the column, so the match must still be tested.
    // With cells in columns 1, 3 and 7, asking for 4 lands on 7 and returns null.
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell &c, int col) { return c.column < col; });
    return at != cells.end() && at->column == column ? &*at : nullptr;
}

const Row *Sheet::row(int number) const
{
    const auto at = std::lower_bound(rows.begin(), rows.end(), number,
                                     [](const Row &r, int n) { return r.number < n; });
    return at != rows.end() && at->number == number ? &*at : nullptr;
}

const Cell *Sheet::cell(int rowNumber, int column) const
{
    const Row *r = row(rowNumber);
    // A row that is not stored and a cell that is not stored both come back as null, so callers
    // need only one test.
    return r ? r->cell(column) : nullptr;
}

bool Sheet::columnHidden(int column) const
{
    return std::binary_search(hiddenColumns.begin(), hiddenColumns.end(), column);
}

WorkbookResult readWorkbook(std::span<const unsigned char> bytes, const std::string &sheetName,
                            const Limits &limits)
{
    WorkbookResult result;
    // Replaces the workbook with an empty one, so a failed result never carries half-read sheets.
    // The explicit move matters: `result` is captured by reference and would otherwise be copied
    // on return.
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        result.workbook = Workbook{};
        return std::move(result);
    };
    if (bytes.size() > limits.fileBytes)
        return fail("文件有 " + std::to_string(bytes.size()) + " 字节，超过了 " +
                    text::sizeText(limits.fileBytes) + " 的上限（本工具的上限），不像是考生名单");
    if (const FileKind kind = sniffFileKind(bytes); kind != FileKind::Xlsx)
        return fail(notXlsx(kind));

    ZipArchive zip;
    if (std::string error = zip.open(bytes, limits); !error.empty())
        return fail(std::move(error));
    for (std::string_view part : {kWorkbookPart, kWorkbookRelationships}) {
        if (!zip.contains(part))
            return fail(missingPart(part));
    }

    WorkbookPart workbook(limits.zipEntries);
    if (std::string error = parsePart(zip, kWorkbookPart, workbook); !error.empty())
        return fail(std::move(error));
    if (workbook.sheets.empty())
        return fail("工作簿里没有工作表：请确认选对了文件");
    // The names of all sheets are checked, not just the wanted one: "Data" and "DATA" collide.
    // Only ASCII letters are folded.
    std::set<std::string> seen;
    for (const WorkbookPart::Entry &e : workbook.sheets) {
        // Excel takes sheet names without regard to case.
        if (!seen.insert(text::asciiLower(e.info.name)).second)
            return fail("工作簿里有两个工作表都叫" + text::quoted(e.info.name) +
                        "，无法确定该读哪一个：请在 Excel 或 WPS 里给其中一个改名后再试");
        result.workbook.sheets.push_back(e.info);
    }
    result.workbook.date1904 = workbook.date1904;

    // An empty name takes the first sheet, whatever its state; the list is known not to be empty
    // here. A given name must match exactly, including case. `chosen` points into workbook.sheets,
    // which must not change while it is in use.
    const auto chosen =
        sheetName.empty()
            ? workbook.sheets.begin()
            : std::find_if(workbook.sheets.begin(), workbook.sheets.end(),
                           [&](const WorkbookPart::Entry &e) { return e.info.name == sheetName; });
    if (chosen == workbook.sheets.end())
        return fail("工作簿里没有名为" + text::quoted(sheetName) + "的工作表；它有的工作表是：" +
                    sheetList(result.workbook.sheets) + "。请写对工作表的名字（一字不差）");

    RelationshipsPart relationships(limits.zipEntries);
    if (std::string error = parsePart(zip, kWorkbookRelationships, relationships); !error.empty())
        return fail(std::move(error));
    const RelationshipsPart::Relationship *sheetRelationship =
        relationships.byId(chosen->relationship);
    if (!sheetRelationship || !zip.contains(sheetRelationship->part))
        return fail("工作簿里找不到工作表" + text::quoted(chosen->info.name) +
                    "的内容，文件已损坏：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试");

    // A missing styles part leaves every cell "General"; missing shared
    // strings leave a sheet that refers to none.
    StylesPart styles;
    // The default name is used only when no relationship of this type exists. If one exists but
    // its part is not in the zip, styles are skipped without trying the default; shared strings
    // below follow the same rule.
    const RelationshipsPart::Relationship *stylesRelationship = relationships.byType("styles");
    const std::string stylesPart =
        stylesRelationship ? stylesRelationship->part : std::string(kDefaultStyles);
    if (zip.contains(stylesPart)) {
        if (std::string error = parsePart(zip, stylesPart, styles); !error.empty())
            return fail(std::move(error));
    }
    // One budget serves the shared strings and the sheet, so their text counts together against
    // textBytes. It is declared before both because they hold references to it.
    TextBudget budget{0, limits.textBytes};
    SharedStringsPart shared(limits, budget);
    const RelationshipsPart::Relationship *sharedRelationship =
        relationships.byType("sharedStrings");
    const std::string sharedPart =
        sharedRelationship ? sharedRelationship->part : std::string(kDefaultSharedStrings);
    if (zip.contains(sharedPart)) {
        if (std::string error = parsePart(zip, sharedPart, shared); !error.empty())
            return fail(std::move(error));
    }

    Sheet &sheet = result.workbook.sheet;
    // Name and formats must be in place before the sheet part is parsed, as cells are typed by
    // their number format.
    sheet.name = chosen->info.name;
    sheet.formats = styles.cellFormats();
    SheetPart part(sheet, shared.strings, limits, budget);
    if (std::string error = parsePart(zip, sheetRelationship->part, part); !error.empty())
        return fail(std::move(error));
    // Needed before the sheet is used: it puts the hidden columns in the order that columnHidden
    // searches by.
    if (std::string error = part.finish(); !error.empty())
        return fail(std::move(error));
    return result;
}

FileBytes readFile(const std::filesystem::path &path, const Limits &limits)
{
    FileBytes file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.error = "无法打开文件：请确认文件存在、名字写对了，且没有被别的程序独占";
        return file;
    }
    constexpr std::size_t chunk = 1 << 20;
    // In chunks, so that a file that grows while it is read stops at the
    // bound too.
    while (in && file.bytes.size() <= limits.fileBytes) {
        // Stops at the first chunk past the limit, so at most 1 MiB too much is held: with a limit
        // of 2.5 MiB, reading ends at 3 MiB.
        const std::size_t had = file.bytes.size();
        file.bytes.resize(had + chunk);
        in.read(reinterpret_cast<char *>(file.bytes.data() + had), std::streamsize(chunk));
        // Trims the buffer to what arrived. A 1.5 MiB file grows to 2 MiB on the second round and
        // is cut back to 1.5; the short read also ends the loop.
        file.bytes.resize(had + std::size_t(in.gcount()));
    }
    if (file.bytes.size() > limits.fileBytes) {
        file.bytes.clear();
        file.error = "文件超过了 " + text::sizeText(limits.fileBytes) +
                     "（本工具的上限），不像是考生名单：请确认选对了文件";
    } else if (in.bad()) {
        // A normal end of file sets eofbit and failbit but not badbit, so only a real read error
        // gets here. The bytes read so far are dropped so that a partial file is not taken for a
        // whole one.
        file.bytes.clear();
        file.error = "读取文件时出错：请把文件复制到本机硬盘上再试";
    }
    return file;
}

} // namespace roster::sheet
