// One digest of everything a sealed roster holds (slot count, strength,
// salt, every entry of every column), so that two builds can show they carry
// the same bytes: the web page's tables against the tables the proof ran on.
#pragma once

#include "roster/core/SealedRoster.h"

#include <array>
#include <string>

namespace roster {

inline constexpr int kRosterDigestBytes = 32;

std::array<unsigned char, kRosterDigestBytes> rosterDigest(const SealedRoster &roster);
// The same in lower-case hex.
std::string rosterDigestHex(const SealedRoster &roster);

} // namespace roster
