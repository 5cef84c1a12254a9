/*
 * Turns a worksheet's XML events into the rows, merged ranges and hidden columns of a Sheet. start
 * pushes one tag for each element, chosen by its parent's tag, and text fills a buffer while a
 * value or inline text is the innermost element. The end of a cell reads the buffers by the cell's
 * type and adds it to the current row; the end of a row moves that to the sheet. Methods return an
 * error message, or an empty string to go on. The sheet's formats and the shared strings must be
 * filled beforehand, and finish comes last.
 */
#include "roster/sheet/SheetPart.h"

#include "roster/sheet/CellName.h"
#include "roster/sheet/Text.h"

#include <charconv>
#include <optional>

namespace roster::sheet {

namespace {

// A null pointer, an empty text, trailing characters or an overflow gives nothing, so an absent
// attribute can be passed straight in. Negative numbers are accepted, which is why callers check
// the range themselves.
std::optional<long long> parseNumber(const char *text)
{
    if (!text)
        return std::nullopt;
    const std::string_view s(text);
    long long n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || s[0] == '+')
        return std::nullopt;
    return n;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as a spreadsheet stores it: "45.5", "-3", ".5", "1E-3",
// "3.40828199208151E+17".
bool isStoredNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not. Only the shape is checked and nothing is converted, so the stored text keeps its
    // digits.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        // An exponent needs a digit of its own: "1E" and "1E+" are refused.
        const std::size_t from = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == from)
            return false;
    }
    return i == s.size();
}

} // namespace

// The flags have one element more than kMaxColumns, so that a column number, counted from 1, is
// its own index.
SheetPart::SheetPart(Sheet &sheet, const std::vector<std::string> &sharedStrings,
                     const Limits &limits, TextBudget &budget)
    : m_sheet(sheet)
    , m_shared(sharedStrings)
    , m_limits(limits)
    , m_budget(budget)
    , m_hiddenColumns(std::size_t(kMaxColumns) + 1, false)
{}

std::string SheetPart::where() const
{
    return "工作表" + text::quoted(m_sheet.name);
}

// `what` carries on the sentence that where() begins, so it has to read on directly from the
// sheet's name.
std::string SheetPart::broken(const std::string &what) const
{
    return where() + what +
           "，文件已损坏或不是 Excel、WPS 写的：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx "
           "后再试";
}

std::string SheetPart::start(XmlName name, const char **attributes)
{
    const Tag parent = m_open.empty() ? Tag::Other : m_open.back();
    Tag tag = Tag::Other;
    // An element of another namespace stays Other, and so does everything below it, because no
    // branch accepts Other as a parent. A "v" inside an unknown element therefore never reaches
    // the cell's value.
    if (isMainSpace(name.space)) {
        const std::string_view n = name.local;
        if (m_open.empty()) {
            if (n != "worksheet")
                return where() + "不是普通的工作表（是图表或宏表）：请选存有名单的工作表";
            tag = Tag::Worksheet;
            m_sawWorksheet = true;
        } else if (parent == Tag::Worksheet) {
            tag = n == "sheetData"    ? Tag::SheetData
                  : n == "cols"       ? Tag::Cols
                  : n == "mergeCells" ? Tag::MergeCells
                                      : Tag::Other;
        } else if (parent == Tag::SheetData && n == "row") {
            tag = Tag::Row;
        } else if (parent == Tag::Row && n == "c") {
            tag = Tag::Cell;
        } else if (parent == Tag::Cell) {
            tag = n == "v"    ? Tag::Value
                  : n == "f"  ? Tag::Formula
                  : n == "is" ? Tag::Inline
                              : Tag::Other;
        } else if (parent == Tag::Inline) {
            // A "t" below rPh matches no branch, since only Inline and InlineRun take one, so
            // phonetic text stays out of the cell.
            tag = n == "t"     ? Tag::InlineText
                  : n == "r"   ? Tag::InlineRun
                  : n == "rPh" ? Tag::InlinePhonetic
                               : Tag::Other;
        } else if (parent == Tag::InlineRun && n == "t") {
            tag = Tag::InlineText;
        } else if (parent == Tag::Cols && n == "col") {
            tag = Tag::Col;
        } else if (parent == Tag::MergeCells && n == "mergeCell") {
            tag = Tag::MergeCell;
        }
    }
    // Other is pushed as well, and before any handler can return, so that end pops one tag for
    // each element and the parent stays right.
    m_open.push_back(tag);
    switch (tag) {
    case Tag::Row:
        return startRow(attributes);
    case Tag::Cell:
        return startCell(attributes);
    case Tag::Value:
        m_hasValue = true;
        m_value.clear();
        return {};
    case Tag::Formula:
        m_cell.formula = true;
        return {};
    case Tag::Inline:
        m_hasInline = true;
        return {};
    case Tag::Col:
        return column(attributes);
    case Tag::MergeCell:
        return mergeCell(attributes);
    default:
        return {};
    }
}

std::string SheetPart::end(XmlName)
{
    const Tag tag = m_open.empty() ? Tag::Other : m_open.back();
    if (!m_open.empty())
        m_open.pop_back();
    if (tag == Tag::Cell)
        return endCell();
    if (tag == Tag::Row)
        return endRow();
    return {};
}

std::string SheetPart::text(std::string_view chunk)
{
    const Tag tag = m_open.empty() ? Tag::Other : m_open.back();
    // Text anywhere else is dropped, a formula's included: of a formula only its presence is kept.
    std::string *into = tag == Tag::Value ? &m_value : tag == Tag::InlineText ? &m_inline : nullptr;
    if (!into)
        return {};
    // Text may come in several chunks, so the sum is tested before each is added and the buffer
    // stays bounded. This limit is on raw bytes; endCell checks the length in characters after
    // decoding.
    if (into->size() + chunk.size() > rawTextBytes(m_limits))
        return where() + "的单元格 " + cellName(m_row.number, m_cell.column) + " 的内容超过 " +
               std::to_string(m_limits.cellChars) +
               " 个字符（Excel 单元格的上限），不是 Excel 或 WPS 写的：请确认文件的来源";
    *into += chunk;
    return {};
}

std::string SheetPart::startRow(const char **attributes)
{
    const char *r = attribute(attributes, "r");
    // A row without a number follows the last one: after row 7 it is row 8.
    const std::optional<long long> number =
        r ? parseNumber(r) : std::optional<long long>(m_lastRow + 1);
    if (!number || *number < 1 || *number > kMaxRowNumber)
        return broken("有行号不对的行（" + text::shown(r ? r : "") + "）");
    // Row numbers must rise strictly, so m_sheet.rows ends up sorted and without duplicates.
    if (*number <= m_lastRow)
        return broken("的第 " + std::to_string(*number) + " 行没有按顺序排列");
    m_row = Row{};
    m_row.number = int(*number);
    m_row.hidden = isTrue(attribute(attributes, "hidden"));
    m_lastRow = m_row.number;
    // Starting again from 0 makes the first cell without a reference column 1.
    m_lastColumn = 0;
    return {};
}

std::string SheetPart::startCell(const char **attributes)
{
    // Everything left from the previous cell must go, or a cell without a value would take over
    // the old flags and text.
    m_cell = Cell{};
    m_hasValue = false;
    m_hasInline = false;
    m_value.clear();
    m_inline.clear();
    const char *r = attribute(attributes, "r");
    if (r) {
        const std::optional<CellRef> ref = parseCellRef(r);
        if (!ref)
            return broken("第 " + std::to_string(m_row.number) + " 行有位置不对的单元格（" +
                          text::shown(r) + "）");
        if (ref->row != m_row.number)
            return broken("的单元格 " + text::shown(r) + " 写在了第 " +
                          std::to_string(m_row.number) + " 行里");
        m_cell.column = ref->column;
    } else {
        // A cell without a reference stands right after the previous one: after column 3 it is
        // column 4. The limit is tested here because parseCellRef applies it only to written
        // references.
        m_cell.column = m_lastColumn + 1;
        if (m_cell.column > kMaxColumns)
            return broken("第 " + std::to_string(m_row.number) + " 行的单元格超过 " +
                          std::to_string(kMaxColumns) + " 列（Excel 的上限）");
    }
    // Columns must rise strictly within a row, so its cells are stored in order and no column
    // comes twice.
    if (m_cell.column <= m_lastColumn)
        return broken("的单元格 " + cellName(m_row.number, m_cell.column) + " 没有按顺序排列");
    m_lastColumn = m_cell.column;

    const char *type = attribute(attributes, "t");
    // A cell without a type is a number.
    m_type = type ? type : "n";
    if (const char *s = attribute(attributes, "s")) {
        const std::optional<long long> style = parseNumber(s);
        // endCell indexes the formats with this value and does not check it again, so it must be
        // in range here.
        if (!style || *style < 0 || std::size_t(*style) >= m_sheet.formats.size())
            return broken("的单元格 " + cellName(m_row.number, m_cell.column) +
                          " 用了不存在的单元格格式（" + text::shown(s) + "）");
        m_cell.format = std::uint32_t(*style);
    }
    return {};
}

std::string SheetPart::endCell()
{
    const std::string name = cellName(m_row.number, m_cell.column);
    Cell &c = m_cell;
    if (m_type == "s") {
        if (m_hasValue && !m_value.empty()) {
            // The index counts from 0: with 3 shared strings "2" is the last one and "3" is
            // refused.
            const std::optional<long long> index = parseNumber(m_value.c_str());
            if (!index || *index < 0 || std::size_t(*index) >= m_shared.size())
                return broken("的单元格 " + name + " 指向共享字符串表中第 " + text::shown(m_value) +
                              " 项，而表中只有 " + std::to_string(m_shared.size()) + " 项");
            c.kind = CellKind::Text;
            c.value = m_shared[std::size_t(*index)];
        }
    } else if (m_type == "inlineStr") {
        if (m_hasInline) {
            c.kind = CellKind::Text;
            c.value = text::unescapeXString(m_inline);
        }
    } else if (m_type == "str") {
        // As with inlineStr, the element's presence is enough: an empty "v" gives an empty Text
        // cell, whereas types s, b, e, d and n leave the cell Empty.
        if (m_hasValue) {
            c.kind = CellKind::Text;
            c.value = text::unescapeXString(m_value);
        }
    } else if (m_type == "b") {
        if (m_hasValue && !m_value.empty()) {
            if (m_value != "0" && m_value != "1" && m_value != "true" && m_value != "false")
                return broken("的单元格 " + name + " 是逻辑值，却存着「" + text::shown(m_value) +
                              "」");
            c.kind = CellKind::Boolean;
            // Both spellings are reduced to "1" or "0", so later code has two values to tell
            // apart.
            c.value = m_value == "1" || m_value == "true" ? "1" : "0";
        }
    } else if (m_type == "e") {
        if (m_hasValue && !m_value.empty()) {
            c.kind = CellKind::Error;
            c.value = m_value;
        }
    } else if (m_type == "d") {
        if (m_hasValue && !m_value.empty()) {
            c.kind = CellKind::Date;
            c.value = m_value;
        }
    } else if (m_type == "n") {
        if (m_hasValue && !m_value.empty()) {
            if (!isStoredNumber(m_value))
                return broken("的单元格 " + name + " 是数字，却存着「" + text::shown(m_value) +
                              "」");
            // Dates are stored as plain numbers and only the format tells them apart: 45292 is a
            // Date under "yyyy/m/d" and a Number under "0.00". The value itself stays as stored.
            c.kind = m_sheet.formats[c.format].date ? CellKind::Date : CellKind::Number;
            c.value = m_value;
        }
    } else {
        return broken("的单元格 " + name + " 的类型「" + text::shown(m_type) + "」不认识");
    }
    // A cell that has only a style is dropped before it counts towards a limit. A formula without
    // a stored result is kept, with kind Empty.
    if (c.kind == CellKind::Empty && !c.formula)
        return {};
    if (text::utf16Length(c.value) > std::size_t(m_limits.cellChars))
        return where() + "的单元格 " + name + " 的内容超过 " + std::to_string(m_limits.cellChars) +
               " 个字符（Excel 单元格的上限），不是 Excel 或 WPS 写的：请确认文件的来源";
    if (++m_cells > m_limits.cells)
        return where() + "有值的单元格超过 " + std::to_string(m_limits.cells) +
               " 个（本工具的上限），远多于一份名单会有的：请确认选对了工作表，"
               "或删去与名单无关的行和列后再试";
    // The budget is charged for the cell's own copy of the text, so a shared string used by 1,000
    // cells is charged 1,000 times here.
    if (std::string error = m_budget.take(c.value.size()); !error.empty())
        return error;
    m_row.cells.push_back(std::move(c));
    return {};
}

std::string SheetPart::endRow()
{
    // Rows without a kept cell are left out, so a row's place in m_sheet.rows is not its number;
    // use Row::number. m_lastRow has still moved on, which keeps the numbering of later rows
    // right.
    if (m_row.cells.empty())
        return {};
    if (int(m_sheet.rows.size()) >= m_limits.rows)
        return where() + "有值的行超过 " + std::to_string(m_limits.rows) +
               " 行（本工具的上限，远多于一份名单会有的考生）：请确认选对了工作表，"
               "或删去多余的行后再试";
    m_sheet.rows.push_back(std::move(m_row));
    m_row = Row{};
    return {};
}

std::string SheetPart::column(const char **attributes)
{
    const std::optional<long long> min = parseNumber(attribute(attributes, "min"));
    const std::optional<long long> max = parseNumber(attribute(attributes, "max"));
    // The range check keeps the loop below inside m_hiddenColumns. A missing min or max parses to
    // nothing and is refused too.
    if (!min || !max || *min < 1 || *min > *max || *max > kMaxColumns)
        return broken("的列宽设置有误");
    if (isTrue(attribute(attributes, "hidden"))) {
        for (long long c = *min; c <= *max; ++c)
            m_hiddenColumns[std::size_t(c)] = true;
    }
    return {};
}

std::string SheetPart::mergeCell(const char **attributes)
{
    const char *ref = attribute(attributes, "ref");
    if (!ref)
        return broken("的合并单元格设置有误");
    const std::string_view s(ref);
    const std::size_t colon = s.find(':');
    // Without a colon substr takes the whole text, and the range is that one cell.
    const std::optional<CellRef> first = parseCellRef(s.substr(0, colon));
    const std::optional<CellRef> last =
        colon == std::string_view::npos ? first : parseCellRef(s.substr(colon + 1));
    // The first corner must be the top left one: "B2:D5" is stored as {2, 2, 5, 4}, and "D5:B2" is
    // refused.
    if (!first || !last || first->row > last->row || first->column > last->column)
        return broken("的合并单元格设置有误（" + text::shown(s) + "）");
    if (m_sheet.merged.size() >= m_limits.mergedRanges)
        return where() + "的合并单元格超过 " + std::to_string(m_limits.mergedRanges) +
               " 处（本工具的上限）：请确认选对了工作表";
    m_sheet.merged.push_back({first->row, first->column, last->row, last->column});
    return {};
}

std::string SheetPart::finish()
{
    // Also reached when the root element belongs to another namespace, since start then leaves
    // m_sawWorksheet alone.
    if (!m_sawWorksheet)
        return broken("是空的");
    // Going through the flags gives ascending numbers without repeats: hidden ranges 3 to 5 and 5
    // to 6 become 3, 4, 5, 6. The numbers are appended, so finish should run once for a sheet.
    for (int c = 1; c <= kMaxColumns; ++c) {
        if (m_hiddenColumns[std::size_t(c)])
            m_sheet.hiddenColumns.push_back(c);
    }
    return {};
}

} // namespace roster::sheet
