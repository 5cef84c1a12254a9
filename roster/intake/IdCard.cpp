/*
 * Checks parts of an identity number by arithmetic: the check character from a weighted digit sum,
 * and whether a date exists.
 */
#include "roster/intake/IdCard.h"

namespace roster::idcard {

char16_t checkCharacter(std::u16string_view first17)
{
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
    if (first17.size() != 17)
        return 0;
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        const char16_t c = first17[i];
        if (c < u'0' || c > u'9')
            return 0;
        sum += (c - u'0') * kWeights[i];
    }
    // Sixteen zeros and a final 1 give the sum 2, so the character is X.
    return char16_t(kCheck[sum % 11]);
}

bool isValidDate(int year, int month, int day)
{
    // The month must be in range before it indexes kDays.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // So 2000 is a leap year and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = (month == 2 && leap) ? 29 : kDays[month - 1];
    return day <= days;
}

} // namespace roster::idcard
