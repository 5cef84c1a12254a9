/*
 * Builds message text in memory: values set into a numbered pattern, ratios written as rounded
 * decimals by integer arithmetic alone, and hexadecimal digits padded to a width. The functions
 * share no state and can be called in any order.
 */
#include "roster/intake/Format.h"

namespace roster {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string out;
    out.reserve(pattern.size() + 64);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A % with no digit from 1 to 9 after it, or with a number beyond the values given, stays
        // as typed.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = std::size_t(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string fixedPoint(std::uint64_t numerator, std::uint64_t denominator, int decimals)
{
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Exact: the values said this way (sizes in MiB) are small fractions
    // of powers of two, whose halves must round up, not to even.
    const std::uint64_t scaled = (numerator * scale * 2 + denominator) / (denominator * 2);
    std::string out = std::to_string(scaled / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(scaled % scale);
        // Puts back the zeros to_string drops: 33/32 with 2 decimals scales to 103, so 3 becomes
        // 03 and the result is 1.03.
        out += '.' + std::string(std::size_t(decimals) - fraction.size(), '0') + fraction;
    }
    return out;
}

std::string upperHex(std::uint64_t n, int width)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Runs once even for 0, which gives one digit.
    do {
        out.insert(out.begin(), kDigits[n % 16]);
        n /= 16;
    } while (n != 0);
    if (out.size() < std::size_t(width))
        out.insert(0, std::size_t(width) - out.size(), '0');
    return out;
}

} // namespace roster
