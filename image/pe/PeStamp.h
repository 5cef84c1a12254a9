// Stamping a payload into a copy of the stock Windows program, and reading
// it back from a stamped file. The stamp adds a section of its own
// (image/PayloadSection.h: initialized, read-only data) after the last one,
// so that the loader maps it, the program finds it through its own section
// table (OwnPayload.cpp), and an Authenticode signature made afterwards
// covers it. Stamping a stamped file replaces that section. Refused, with a
// reason: a signed file (stamp first, sign after), data after the last
// section, no room in the headers for one more section header. PE32 and
// PE32+; every offset and size is checked against the file.
#pragma once

#include "image/Stamped.h"

#include <optional>
#include <span>
#include <vector>

namespace image::pe {

// A DOS/PE file (its first two bytes, "MZ"), stamped or not.
bool isStockProgram(std::span<const unsigned char> file);

// The stock (or stamped) program `stock` with `payload` in its payload
// section, the headers' image size and checksum brought up to date; or an
// error in Chinese saying why not.
Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload);

// The payload section's bytes as the running program maps them (signed or
// not); nothing if the file is no PE program or carries no such section.
std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file);

} // namespace image::pe
