// Resident identity numbers as laid out by GB 11643: six digits of area code,
// a date of birth YYYYMMDD, a three-digit sequence code and an ISO 7064
// MOD 11-2 check character. Used by the intake checks and the sample roster
// generator; the program itself never looks inside a number.
#pragma once

#include <string_view>

namespace roster::idcard {

inline constexpr int kLength = 18;

// The check character for the first 17 characters, '0'..'9' or 'X'.
// Returns 0 unless `first17` is exactly 17 ASCII digits.
char16_t checkCharacter(std::u16string_view first17);

// A real calendar date (proleptic Gregorian).
bool isValidDate(int year, int month, int day);

} // namespace roster::idcard
