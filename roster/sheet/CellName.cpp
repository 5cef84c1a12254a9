/*
 * Converts column numbers to letters and back, and cell positions to names and back, in a base 26
 * that has no zero digit. Parsing gives nothing for malformed or out-of-range input.
 */
#include "roster/sheet/CellName.h"

#include "roster/sheet/Limits.h"

namespace roster::sheet {

std::string columnName(int column)
{
    std::string letters;
    // Taking 1 off before dividing lets Z be a digit of value 26: 28 gives 'B' (27 % 26 = 1), then
    // 27 / 26 = 1 gives 'A', so "AB".
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

std::string cellName(int row, int column)
{
    return columnName(column) + std::to_string(row);
}

std::optional<int> parseColumn(std::string_view letters)
{
    // Three letters reach at most 18,278 ("ZZZ"), so the sum cannot overflow before it is compared
    // with kMaxColumns.
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    int column = 0;
    for (char c : letters) {
        if (c < 'A' || c > 'Z')
            return std::nullopt;
        column = column * 26 + (c - 'A' + 1);
    }
    if (column > kMaxColumns)
        return std::nullopt;
    return column;
}

std::optional<CellRef> parseCellRef(std::string_view text)
{
    std::size_t split = 0;
    while (split < text.size() && text[split] >= 'A' && text[split] <= 'Z')
        ++split;
    const std::optional<int> column = parseColumn(text.substr(0, split));
    const std::string_view digits = text.substr(split);
    // Seven digits hold kMaxRowNumber; a leading zero is no reference.
    if (!column || digits.empty() || digits.size() > 7 || digits[0] == '0')
        return std::nullopt;
    int row = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        row = row * 10 + (c - '0');
    }
    if (row > kMaxRowNumber)
        return std::nullopt;
    return CellRef{row, *column};
}

} // namespace roster::sheet
