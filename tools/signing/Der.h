// The little DER that no crypt32 encoder covers here: the SignedData and
// ContentInfo around the pieces crypt32 encodes, and reading the outer
// elements back. Definite lengths only, as DER has them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace signing::der {

using Bytes = std::vector<unsigned char>;

inline constexpr unsigned char kSequence = 0x30;
inline constexpr unsigned char kSet = 0x31;
inline constexpr unsigned char kOctetString = 0x04;
inline constexpr unsigned char kContext0 = 0xa0; // [0], constructed

// One element: `tag`, the length, then the concatenated `parts`.
Bytes element(unsigned char tag, std::initializer_list<std::span<const unsigned char>> parts);

struct Element
{
    unsigned char tag = 0;
    std::span<const unsigned char> value; // the contents octets
    std::size_t size = 0;                 // of the whole element, tag and length included
};

// The element at the start of `in`, if it lies inside it.
std::optional<Element> read(std::span<const unsigned char> in);

} // namespace signing::der
