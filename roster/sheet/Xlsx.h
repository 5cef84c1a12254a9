// roster::sheet reads one sheet of an .xlsx workbook (Excel 2007 and later,
// WPS) as typed cells, the way the spreadsheet stores them rather than the
// way a CSV export shows them: a score of 45.5 shown with no decimals is
// still "45.5", a ticket typed as text keeps its leading zeros, a number
// keeps the digits it was stored with ("3.40828199208151E+17"), and each
// cell says which number format it is shown with.
//
// The file is read whole into memory and handed to minizip through I/O
// callbacks over the buffer; each part is inflated in chunks and parsed by
// expat as it comes, so no tree of the XML is built and memory follows the
// cells kept, not the file. A hostile or broken file is refused with a
// message in Chinese that says what is wrong and what to do, within the
// bounds of Limits.h: a damaged zip, CRC errors, zip bombs, XML with a
// DOCTYPE, too many rows, cells, shared strings or too much text, duplicate
// sheet names, no sheet, or a sheet asked for that is not there.
//
// Standard library, minizip (with zlib) and expat only; texts are UTF-8.
// Messages name no file: the caller puts its own name for it in front.
#pragma once

#include "roster/sheet/FileKind.h"
#include "roster/sheet/Limits.h"
#include "roster/sheet/NumberFormat.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace roster::sheet {

enum class SheetState { Visible, Hidden, VeryHidden };

struct SheetInfo
{
    std::string name;
    SheetState state = SheetState::Visible;
};

enum class CellKind : std::uint8_t { Empty, Text, Number, Boolean, Date, Error };

struct Cell
{
    // From the cell's reference, counted from 1.
    int column = 0;
    CellKind kind = CellKind::Empty;
    // It has a formula; `value` is the result the spreadsheet saved with it
    // (Empty when it saved none).
    bool formula = false;
    // Index into Sheet::formats.
    std::uint32_t format = 0;
    // Text: the string, shared or inline, rich-text runs joined. Number:
    // the stored text exactly as written ("45.5", "1E-3"). Boolean: "0" or
    // "1". Date: the stored serial, or the ISO text of a cell stored as a
    // date ("2024-06-15T00:00:00"). Error: "#N/A" and the like.
    std::string value;
};

struct Row
{
    // As the spreadsheet numbers it, from 1.
    int number = 0;
    bool hidden = false;
    // By column, ascending; a column with no value has no cell.
    std::vector<Cell> cells;

    const Cell *cell(int column) const;
};

struct Range
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct Sheet
{
    std::string name;
    // Only rows that hold at least one cell with a value or a formula, in
    // ascending order.
    std::vector<Row> rows;
    // Ascending.
    std::vector<int> hiddenColumns;
    // Merged ranges: the top-left cell holds the value, the others none.
    std::vector<Range> merged;
    // The workbook's cell formats, which Cell::format indexes.
    std::vector<NumberFormat> formats;

    const Row *row(int number) const;
    const Cell *cell(int row, int column) const;
    const NumberFormat &formatOf(const Cell &cell) const { return formats[cell.format]; }
    bool columnHidden(int column) const;
};

struct Workbook
{
    // In workbook order.
    std::vector<SheetInfo> sheets;
    // Dates count from 1904-01-01 rather than 1899-12-30 (old Mac files).
    bool date1904 = false;
    Sheet sheet;
};

struct WorkbookResult
{
    // In Chinese, saying what to do; empty when the workbook was read.
    std::string error;
    Workbook workbook;

    bool ok() const { return error.empty(); }
};

// The sheet `sheetName` of the workbook in `bytes` (empty: the first sheet
// in workbook order, hidden or not).
WorkbookResult readWorkbook(std::span<const unsigned char> bytes, const std::string &sheetName,
                            const Limits &limits = {});

struct FileBytes
{
    std::string error;
    std::vector<unsigned char> bytes;
};
// The whole file, within limits.fileBytes.
FileBytes readFile(const std::filesystem::path &path, const Limits &limits = {});

} // namespace roster::sheet
