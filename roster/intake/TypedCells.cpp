/*
 * Judges a cell by the type the spreadsheet gave it, before the text itself is judged.
 * checkCellType copies the cell's text out first, then lets Text through and turns down the types
 * that hold no usable value. Only Number goes on to rules that depend on the field, and decimalsOf
 * serves two of them. A default Check means no finding, and problem builds the others.
 */
#include "roster/intake/TypedCells.h"

#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"

namespace roster::cells {

namespace {

using table::CellType;

// The remedy for a column the spreadsheet took for numbers: what it lost is
// only in the source the office typed or pasted it from.
constexpr std::string_view kRetypeAsText =
    "请把该列设为文本格式，再从原始资料（如报名系统导出的名单）重新粘贴这一列";

Check problem(std::string message)
{
    return {true, false, std::move(message)};
}

} // namespace

// Counts the units after the point, so the text must have no exponent: "45.125" gives 7 - 2 - 1 =
// 3, and "45" gives 0.
int decimalsOf(std::u16string_view plain)
{
    const std::size_t point = plain.find(u'.');
    return point == std::u16string_view::npos ? 0 : int(plain.size() - point - 1);
}

// `*value` is set even when a finding is returned, so the caller has to look at the Check before
// using it.
Check checkCellType(int field, const table::Cell &cell, const CellRules &rules,
                    std::u16string *value)
{
    *value = cell.text;
    // The finding's place names the cell; the message says what it holds.
    const std::string where = fieldName(field) + "单元格";
    switch (cell.type) {
    case CellType::Text:
        return {};
    case CellType::NoResult:
        return problem(where + "是公式，但文件里没有保存公式的结果；请在 Excel 或 WPS 中打开"
                               "此文件，确认这一格显示正确后保存一次，再检查");
    case CellType::Error:
        return problem(where + fill("是错误值「%1」：公式没有算出结果；请在电子表格中改正这一格",
                                    {utf::toUtf8(cell.text)}));
    case CellType::Date:
        return problem(where + "是日期格式，不是" + (field == ScoreField ? "数" : "文本") +
                       "；请在电子表格中把这一格改成" +
                       (field == ScoreField ? "成绩的数值（常规或数值格式）" : "文本") +
                       "，再从原始资料重新输入");
    case CellType::Boolean:
        return problem(where + fill("是逻辑值「%1」，不是%2；请在电子表格中改正这一格",
                                    {utf::toUtf8(cell.text), field == ScoreField ? "数" : "文本"}));
    case CellType::Number:
        break;
    }
    // Must come before the ticket rule, which calls front() on the text.
    if (cell.text.empty())
        return problem(where + "是数字格式，但存的不是数");
    // No digit count is tried here: a numeric ID-card cell is turned down whatever it holds, and
    // numericId lets the caller tell this finding from the others.
    if (field == IdField) {
        Check c =
            problem(where +
                    "是数字格式：18 位的身份证号存成数字时只保留 15 位有效数字，后几位已经丢失，"
                    "确认也无法改正；" +
                    std::string(kRetypeAsText));
        c.numericId = true;
        return c;
    }
    if (field == TicketField) {
        // With a point or a minus sign ruled out here, the size below is a count of digits.
        if (decimalsOf(cell.text) > 0 || cell.text.front() == u'-') {
            return problem(where +
                           fill("是数字格式，存的是「%1」，不是整数；准考证号应为 %2 位数字",
                                {utf::toUtf8(cell.text), std::to_string(kTicketLength)}));
        }
        const int length = int(cell.text.size());
        // Only too short a number is reported, as lost zeros. A longer one passes on as text.
        if (length < kTicketLength) {
            return problem(where +
                           fill("是数字格式，存的是 %1 位数%2：开头的 0 已经丢失，准考证号"
                                "应为 %3 位；",
                                {std::to_string(length), shown(TicketField, cell.text),
                                 std::to_string(kTicketLength)}) +
                           std::string(kRetypeAsText));
        }
        return {};
    }
    if (field == ScoreField) {
        const int decimals = decimalsOf(cell.text);
        // The stored decimals count, not the shown ones: with a limit of 2, a stored 45.125 is
        // reported even if the cell displays one decimal. The message gives both forms so the
        // office can find the cell.
        if (decimals > rules.options.scoreDecimals) {
            const std::u16string shownText = cell.shownDecimals >= 0
                                                 ? table::roundedText(cell.text, cell.shownDecimals)
                                                 : cell.text;
            return problem(where + fill("显示为「%1」，存的是「%2」，小数超过 %3 位"
                                        "（SCORE_QUERY_SCORE_DECIMALS=%3）；请核对这一格的成绩，"
                                        "在电子表格中输入正确的值",
                                        {utf::toUtf8(shownText), utf::toUtf8(cell.text),
                                         std::to_string(rules.options.scoreDecimals)}));
        }
    }
    // A score within the limit passes, as does a number in a field with no rule above, such as a
    // name.
    return {};
}

} // namespace roster::cells
