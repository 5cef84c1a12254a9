// Number formats: what a cell shows of the number it stores. A caller can
// tell the office "显示为 0 位小数" from a cell's format code, and a number
// whose format is a date is a date. The formats come from the workbook's
// styles part: a cell's style index picks one of its cell formats, which
// names a number format by id, either built in or defined in the part.
#pragma once

#include "roster/sheet/XmlStream.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace roster::sheet {

struct NumberFormat
{
    int id = 0;
    // As Excel writes it: "General", "0", "0.00", "@", "yyyy-mm-dd", …
    // empty for a built-in id whose code the reader does not know.
    std::string code = "General";
    // y, m, d, h or s outside quotes, brackets and escapes, or elapsed time
    // ("[h]"): the number is a date or time.
    bool date = false;
    // "@": the cell shows its value as text.
    bool text = false;
    // The decimals a number is rounded to when shown ("0" 0, "#,##0.00" 2),
    // or -1 when the format shows it as stored ("General", text, dates).
    int decimals = -1;
};

// The code of a built-in format as Chinese Excel shows it, or empty.
std::string_view builtInFormatCode(int id);
bool isDateFormatCode(std::string_view code);
// The decimals that the first section of `code` shows, or -1 when it has no
// digit placeholders (General, text).
int shownDecimals(std::string_view code);
NumberFormat makeNumberFormat(int id, std::string code);

// The styles part, read for its cell formats' number formats.
class StylesPart : public XmlHandler
{
public:
    std::string start(XmlName name, const char **attributes) override;
    std::string end(XmlName name) override;
    std::string text(std::string_view) override { return {}; }

    // One entry for each cell format, in the order a cell's style index
    // counts them; at least one ("General"), also when the part is missing.
    std::vector<NumberFormat> cellFormats() const;

private:
    // The open elements' local names (empty: another namespace).
    std::vector<std::string> m_open;
    std::map<int, std::string> m_custom;
    std::vector<int> m_cellFormatIds;
};

} // namespace roster::sheet
