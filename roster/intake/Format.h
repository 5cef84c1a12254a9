// Messages put together from a pattern and its values, in UTF-8: "%1" to
// "%9" in the pattern are replaced in one pass, so a value that itself holds
// "%2" (a cell, a file name, a title) is printed as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace roster {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// `numerator / denominator` (both positive) with `decimals` digits after the
// point, a half rounded up: "32.04", "1.6".
std::string fixedPoint(std::uint64_t numerator, std::uint64_t denominator, int decimals);

// Upper-case hex digits, at least `width` of them.
std::string upperHex(std::uint64_t n, int width);

} // namespace roster
