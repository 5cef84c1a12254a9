// A worksheet part, read as it is inflated: its rows and cells, hidden
// columns and merged ranges, each cell typed by its type attribute and its
// number format. Rows and cells must come in ascending order, as every
// spreadsheet writes them; a cell or row without a reference follows the
// one before.
#pragma once

#include "roster/sheet/Limits.h"
#include "roster/sheet/WorkbookParts.h"
#include "roster/sheet/Xlsx.h"
#include "roster/sheet/XmlStream.h"

#include <string>
#include <vector>

namespace roster::sheet {

class SheetPart : public XmlHandler
{
public:
    // `sheet` has its name and formats; the part fills in the rest.
    SheetPart(Sheet &sheet, const std::vector<std::string> &sharedStrings, const Limits &limits,
              TextBudget &budget);

    std::string start(XmlName name, const char **attributes) override;
    std::string end(XmlName name) override;
    std::string text(std::string_view chunk) override;
    // After the last chunk: the hidden columns in order.
    std::string finish();

private:
    enum class Tag : std::uint8_t {
        Other,
        Worksheet,
        SheetData,
        Row,
        Cell,
        Value,
        Formula,
        Inline,
        InlineRun,
        InlinePhonetic,
        InlineText,
        Cols,
        Col,
        MergeCells,
        MergeCell,
    };
    std::string startRow(const char **attributes);
    std::string startCell(const char **attributes);
    std::string endCell();
    std::string endRow();
    std::string mergeCell(const char **attributes);
    std::string column(const char **attributes);
    std::string where() const;
    std::string broken(const std::string &what) const;

    Sheet &m_sheet;
    const std::vector<std::string> &m_shared;
    const Limits &m_limits;
    TextBudget &m_budget;
    std::vector<Tag> m_open;
    bool m_sawWorksheet = false;
    std::size_t m_cells = 0;
    std::vector<bool> m_hiddenColumns;

    Row m_row;
    int m_lastRow = 0;
    int m_lastColumn = 0;

    // The cell being read.
    Cell m_cell;
    std::string m_type;
    bool m_hasValue = false;
    bool m_hasInline = false;
    std::string m_value;
    std::string m_inline;
};

} // namespace roster::sheet
