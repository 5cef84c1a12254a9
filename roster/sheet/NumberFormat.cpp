/*
 * Works out from a format code how a cell's number is shown, and collects the codes a workbook's
 * styles part gives its cells. While the part is parsed, StylesPart records custom codes by id and
 * one id for each cell format; cellFormats joins the two afterwards, so it belongs after the
 * parse. Each code goes through makeNumberFormat, which uses the two scanners to class it as a
 * date or count its decimals. Both scanners step over quoted text and escaped characters, so that
 * literal letters and digits do not count.
 */
#include "roster/sheet/NumberFormat.h"

#include "roster/sheet/Limits.h"

#include <charconv>
#include <optional>

namespace roster::sheet {

namespace {

struct BuiltIn
{
    int id;
    std::string_view code;
};

// The built-in formats, with the locale-dependent ones (currency 5 to 8,
// dates 27 to 36 and 50 to 58) as Chinese (PRC) Excel shows them.
constexpr BuiltIn kBuiltIns[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"¥\"#,##0;\"¥\"\\-#,##0"},
    {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
    {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"},
    {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "yyyy/m/d"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "yyyy/m/d h:mm"},
    {27, "yyyy\"年\"m\"月\""},
    {28, "m\"月\"d\"日\""},
    {29, "m\"月\"d\"日\""},
    {30, "m-d-yy"},
    {31, "yyyy\"年\"m\"月\"d\"日\""},
    {32, "h\"时\"mm\"分\""},
    {33, "h\"时\"mm\"分\"ss\"秒\""},
    {34, "上午/下午h\"时\"mm\"分\""},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
    {36, "yyyy\"年\"m\"月\""},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {42, "_(\"¥\"* #,##0_);_(\"¥\"* \\(#,##0\\);_(\"¥\"* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    {44, "_(\"¥\"* #,##0.00_);_(\"¥\"* \\(#,##0.00\\);_(\"¥\"* \"-\"??_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
    {50, "yyyy\"年\"m\"月\""},
    {51, "m\"月\"d\"日\""},
    {52, "yyyy\"年\"m\"月\""},
    {53, "m\"月\"d\"日\""},
    {54, "m\"月\"d\"日\""},
    {55, "上午/下午h\"时\"mm\"分\""},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
    {57, "yyyy\"年\"m\"月\""},
    {58, "m\"月\"d\"日\""},
};

bool isDateLetter(char c)
{
    return c != '\0' && std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos;
}

// Elapsed time: "[h]", "[mm]", "[ss]".
bool isElapsed(std::string_view inside)
{
    if (inside.empty())
        return false;
    // One letter repeated is elapsed time: "mm" passes, while "Red" fails at its second letter, so
    // a colour is not taken for a time.
    for (char c : inside) {
        if (c != inside[0])
            return false;
    }
    const char c = inside[0];
    return c == 'h' || c == 'H' || c == 'm' || c == 'M' || c == 's' || c == 'S';
}

// Takes the whole text or nothing: a null pointer, an empty text, "12x", a negative number or one
// too large for int gives no id.
std::optional<int> parseId(const char *text)
{
    if (!text)
        return std::nullopt;
    const std::string_view s(text);
    int id = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    if (ec != std::errc() || end != s.data() + s.size() || id < 0)
        return std::nullopt;
    return id;
}

std::string brokenStyles()
{
    return "文件里的部件「xl/styles.xml」（单元格格式）已损坏：请用 Excel 或 WPS 打开原表格，"
           "重新另存为 .xlsx 后再试";
}

} // namespace

// An id that is not in the table, such as 23, gives an empty view. The views point at string
// literals, so they stay valid after the call.
std::string_view builtInFormatCode(int id)
{
    for (const BuiltIn &b : kBuiltIns) {
        if (b.id == id)
            return b.code;
    }
    return {};
}

// Stops at the first sign of a date, in whichever section it stands, since ';' is not treated
// specially. "[Red]0.00" is no date because the bracket is skipped whole, while "[h]:mm" is one at
// its bracket. A quote or bracket that is never closed ends the scan as no date.
bool isDateFormatCode(std::string_view code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                return false;
            if (isElapsed(code.substr(i + 1, close - i - 1)))
                return true;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The next character is shown, padded to, or repeated.
            ++i;
        } else if (isDateLetter(c)) {
            return true;
        }
    }
    return false;
}

// For "#,##0.00;[Red]0" the '#' sets placeholders, the point sets afterPoint, the two zeros after
// it give 2, and ';' ends the scan. "0%" gives 0. "General" stops at its first 'e' with no
// placeholder seen, so it gives -1.
int shownDecimals(std::string_view code)
{
    bool placeholders = false;
    bool afterPoint = false;
    int decimals = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') {
            break;
        } else if (c == '"' || c == '[') {
            const std::size_t close = code.find(c == '"' ? '"' : ']', i + 1);
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '0' || c == '#' || c == '?') {
            placeholders = true;
            if (afterPoint)
                ++decimals;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == 'E' || c == 'e') {
            // The digits of the exponent are not decimals: "0.00E+00" shows 2.
            break;
        }
    }
    return placeholders ? decimals : -1;
}

NumberFormat makeNumberFormat(int id, std::string code)
{
    NumberFormat f;
    f.id = id;
    f.date = isDateFormatCode(code);
    f.text = code == "@";
    // Dates are kept from shownDecimals, which would find one decimal in "mm:ss.0".
    f.decimals = f.date || f.text ? -1 : shownDecimals(code);
    // The code is moved last because the lines above still read it.
    f.code = std::move(code);
    return f;
}

std::string StylesPart::start(XmlName name, const char **attributes)
{
    // The parent is read before the new element is pushed. It matters because xf elements also
    // stand in cellStyleXfs, and counting those would shift the indexes that cells use. Elements
    // of other namespaces are pushed too, so that end pops exactly one entry for each start.
    const std::string parent = m_open.empty() ? std::string() : m_open.back();
    m_open.emplace_back(isMainSpace(name.space) ? name.local : std::string_view());
    if (!isMainSpace(name.space))
        return {};
    if (name.local == "numFmt" && parent == "numFmts") {
        const std::optional<int> id = parseId(attribute(attributes, "numFmtId"));
        const char *code = attribute(attributes, "formatCode");
        if (!id || !code)
            return brokenStyles();
        if (std::string_view(code).size() > kMaxFormatCodeBytes)
            return "文件里有一种数字格式的代码超过 " + std::to_string(kMaxFormatCodeBytes) +
                   " 字节（Excel 的格式代码最长 255 个字符），文件已损坏：请确认文件的来源";
        if (m_custom.size() >= kMaxCellFormats)
            return "文件里的单元格格式超过 " + std::to_string(kMaxCellFormats) +
                   " 种（Excel 的上限），文件已损坏：请确认文件的来源";
        // A later definition of the same id replaces the earlier one.
        m_custom[*id] = code;
    } else if (name.local == "xf" && parent == "cellXfs") {
        const char *given = attribute(attributes, "numFmtId");
        // A missing numFmtId means format 0, General, but one that is present and unreadable is
        // refused.
        const std::optional<int> id = given ? parseId(given) : std::optional<int>(0);
        if (!id)
            return brokenStyles();
        if (m_cellFormatIds.size() >= kMaxCellFormats)
            return "文件里的单元格格式超过 " + std::to_string(kMaxCellFormats) +
                   " 种（Excel 的上限），文件已损坏：请确认文件的来源";
        // The position in this list is the style index a cell names, so an entry must be added for
        // each xf, in file order, even when its id repeats.
        m_cellFormatIds.push_back(*id);
    }
    return {};
}

std::string StylesPart::end(XmlName)
{
    if (!m_open.empty())
        m_open.pop_back();
    return {};
}

std::vector<NumberFormat> StylesPart::cellFormats() const
{
    std::vector<NumberFormat> formats;
    for (int id : m_cellFormatIds) {
        // A code defined in the file wins over the built-in one of the same id. An id known to
        // neither gets an empty code, which makes it neither date nor text, with decimals -1.
        const auto custom = m_custom.find(id);
        formats.push_back(makeNumberFormat(
            id, custom != m_custom.end() ? custom->second : std::string(builtInFormatCode(id))));
    }
    if (formats.empty())
        formats.push_back(makeNumberFormat(0, "General"));
    return formats;
}

} // namespace roster::sheet
