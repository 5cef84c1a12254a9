// Little-endian fields of a program file, read and written at offsets that
// are checked against the file first: a truncated or hostile header gives a
// failed read, never an access outside the bytes. The stampers read ELF and
// PE headers with these, on any host, without the system's format headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace image {

// [offset, offset + length) lies inside a file of `size` bytes.
constexpr bool fits(std::uint64_t size, std::uint64_t offset, std::uint64_t length)
{
    return offset <= size && length <= size - offset;
}

// `value` rounded up to a multiple of `alignment` (a power of two, or 0 or
// 1 for none); false when it would overflow.
constexpr bool alignUp(std::uint64_t value, std::uint64_t alignment, std::uint64_t &out)
{
    if (alignment <= 1) {
        out = value;
        return true;
    }
    const std::uint64_t rest = value % alignment;
    if (rest == 0) {
        out = value;
        return true;
    }
    if (value > UINT64_MAX - (alignment - rest))
        return false;
    out = value + (alignment - rest);
    return true;
}

constexpr bool isPowerOfTwo(std::uint64_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// The unsigned little-endian number of `Bytes` bytes at `offset`; false if it
// does not lie inside `file`.
template <std::size_t Bytes>
bool readLe(std::span<const unsigned char> file, std::uint64_t offset, std::uint64_t &out)
{
    static_assert(Bytes >= 1 && Bytes <= 8);
    if (!fits(file.size(), offset, Bytes))
        return false;
    std::uint64_t v = 0;
    for (std::size_t i = Bytes; i-- > 0;)
        v = (v << 8) | file[std::size_t(offset) + i];
    out = v;
    return true;
}

// Writes `value` as `Bytes` little-endian bytes at `offset`; false, and
// nothing written, if that does not lie inside `file`.
template <std::size_t Bytes>
bool writeLe(std::span<unsigned char> file, std::uint64_t offset, std::uint64_t value)
{
    static_assert(Bytes >= 1 && Bytes <= 8);
    if (!fits(file.size(), offset, Bytes))
        return false;
    for (std::size_t i = 0; i < Bytes; ++i)
        file[std::size_t(offset) + i] = static_cast<unsigned char>(value >> (8 * i));
    return true;
}

} // namespace image
