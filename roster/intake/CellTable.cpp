#include "roster/intake/CellTable.h"

#include "roster/intake/CsvReader.h"
#include "roster/intake/Utf.h"
#include "roster/sheet/CellName.h"
#include "roster/sheet/Xlsx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace roster::table {

std::string cellName(int line, int column)
{
    return sheet::cellName(line, column);
}

std::string columnName(int column)
{
    return sheet::columnName(column);
}

Table readCsv(std::string_view bytes)
{
    Table table;
    const csv::DecodedText decoded = csv::decodeText(bytes);
    if (!decoded.ok()) {
        table.failures.push_back(
            {Severity::Error, decoded.error.line, decoded.error.column, decoded.error.message});
        return table;
    }
    table.encoding = decoded.encoding;
    table.utf8Note = decoded.utf8Note;
    csv::CsvReader reader(decoded.text);
    std::vector<csv::Cell> cells;
    while (reader.readRow(cells)) {
        Row row;
        row.line = cells.front().line;
        row.cells.reserve(cells.size());
        for (csv::Cell &c : cells)
            row.cells.push_back({std::move(c.text), CellType::Text, c.line, c.column, -1});
        table.rows.push_back(std::move(row));
    }
    if (reader.failed()) {
        table.failures.push_back(
            {Severity::Error, reader.error().line, reader.error().column, reader.error().message});
    }
    return table;
}

std::u16string numberText(std::string_view stored)
{
    const std::string s(stored);
    char *end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(value))
        return {};
    // d.dddddddddddddde±X: the 15 significant digits, then placed.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string plain;
    if (exponent < 0) {
        plain = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else if (std::size_t(exponent) + 1 >= digits.size()) {
        plain = digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0');
    } else {
        plain = digits.substr(0, std::size_t(exponent) + 1) + "." +
                digits.substr(std::size_t(exponent) + 1);
    }
    if (plain.find('.') != std::string::npos) {
        while (plain.back() == '0')
            plain.pop_back();
        if (plain.back() == '.')
            plain.pop_back();
    }
    if (value < 0 && plain != "0")
        plain.insert(0, "-");
    return utf::fromUtf8(plain);
}

std::u16string roundedText(std::u16string_view plain, int decimals)
{
    const bool negative = !plain.empty() && plain.front() == u'-';
    std::u16string digits(plain.substr(negative ? 1 : 0));
    std::size_t point = digits.find(u'.');
    if (point == std::u16string::npos) {
        point = digits.size();
        digits += u'.';
    }
    digits.append(std::size_t(decimals) + 1, u'0');
    const bool up = digits[point + std::size_t(decimals) + 1] >= u'5';
    digits.resize(point + std::size_t(decimals) + 1);
    if (decimals == 0)
        digits.pop_back();
    if (up) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == u'.')
                continue;
            if (digits[i] == u'9') {
                digits[i] = u'0';
                if (i == 0)
                    digits.insert(0, 1, u'1');
                continue;
            }
            ++digits[i];
            break;
        }
    }
    return (negative ? u"-" : u"") + digits;
}

namespace {

Cell typedCell(const sheet::Sheet &s, const sheet::Cell &c, int line)
{
    Cell cell;
    cell.line = line;
    cell.column = c.column;
    switch (c.kind) {
    case sheet::CellKind::Empty:
        cell.type = c.formula ? CellType::NoResult : CellType::Text;
        break;
    case sheet::CellKind::Text:
        cell.text = utf::fromUtf8(c.value);
        break;
    case sheet::CellKind::Number:
        cell.type = CellType::Number;
        cell.text = numberText(c.value);
        cell.shownDecimals = s.formatOf(c).decimals;
        break;
    case sheet::CellKind::Boolean:
        cell.type = CellType::Boolean;
        cell.text = c.value == "1" ? u"TRUE" : u"FALSE";
        break;
    case sheet::CellKind::Date:
        cell.type = CellType::Date;
        cell.text = utf::fromUtf8(c.value);
        break;
    case sheet::CellKind::Error:
        cell.type = CellType::Error;
        cell.text = utf::fromUtf8(c.value);
        break;
    }
    return cell;
}

} // namespace

Table readXlsx(std::string_view bytes, const std::string &sheetName)
{
    Table table;
    table.spreadsheet = true;
    const sheet::WorkbookResult read = sheet::readWorkbook(
        std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()), sheetName);
    if (!read.ok()) {
        table.failures.push_back({Severity::Error, 0, 0, read.error});
        return table;
    }
    const sheet::Sheet &s = read.workbook.sheet;
    table.sheet = s.name;
    for (const sheet::SheetInfo &info : read.workbook.sheets) {
        table.sheets.push_back(info.name);
        if (info.name != s.name)
            table.otherSheets.push_back(info.name);
    }
    table.hiddenColumns = s.hiddenColumns;
    for (const sheet::Row &r : s.rows) {
        Row row;
        row.line = r.number;
        row.hidden = r.hidden;
        for (const sheet::Cell &c : r.cells) {
            while (int(row.cells.size()) + 1 < c.column)
                row.cells.push_back({{}, CellType::Text, r.number, int(row.cells.size()) + 1, -1});
            row.cells.push_back(typedCell(s, c, r.number));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace roster::table
