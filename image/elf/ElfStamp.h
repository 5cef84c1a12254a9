// Stamping a payload into a copy of the stock Linux program, and reading it
// back from a stamped file. The stock program is linked with a small
// all-zero section (elf/payload-segment.ld) in a loadable segment of its
// own above every other; the stamp moves that section to the end of the
// file and grows it and its segment to the payload, so that the loader maps
// it and the program finds it through its own program headers
// (OwnPayload.cpp). Stamping a stamped file replaces its payload. 64-bit
// little-endian ELF only; every offset and size is checked against the file.
#pragma once

#include "image/Stamped.h"

#include <optional>
#include <span>
#include <vector>

namespace image::elf {

// An ELF file (its first four bytes), stamped or not.
bool isStockProgram(std::span<const unsigned char> file);

// The stock (or stamped) program `stock` with `payload` in its payload
// segment; or an error in Chinese saying why not.
Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload);

// The payload segment's bytes as the running program maps them; nothing if
// the file is no such program or still holds the unstamped placeholder.
std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file);

} // namespace image::elf
