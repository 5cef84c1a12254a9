// Small text helpers of the reader: lengths as Excel counts them, the
// escapes Excel writes into cell text, and sizes and names in messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace roster::sheet::text {

// UTF-16 units of UTF-8 `s` (a character beyond the BMP counts twice, as
// in Excel); bytes that are no UTF-8 count one each.
std::size_t utf16Length(std::string_view s);
// Cell text with Excel's escapes "_xHHHH_" turned into the characters they
// stand for ("_x000D_" is a carriage return, "_x005F_" the underscore that
// keeps a literal "_x0041_" from being one).
std::string unescapeXString(std::string_view s);
// "512 MiB" for a whole number of MiB, "1500 字节" otherwise.
std::string sizeText(std::uint64_t bytes);
// At most the first 40 bytes of `s` (whole characters), and "…" when cut:
// what a message shows of a value it found.
std::string shown(std::string_view s);
// 「name」, the way messages quote a sheet or a part.
std::string quoted(std::string_view name);
// ASCII letters lowered: zip member names are compared without case.
std::string asciiLower(std::string_view s);

} // namespace roster::sheet::text
