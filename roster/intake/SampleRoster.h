// A synthetic roster of the same forms as a real one, for developing and
// testing without anyone's personal data: 1277 records with valid GB 11643
// numbers on real county codes, 11-digit tickets on one prefix, made-up names
// and scores laid out as 43 score lists. Deterministic for a given seed;
// roster/sample-roster.csv is the output for the default seed.
#pragma once

#include "roster/intake/RosterRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace roster {

inline constexpr std::uint64_t kDefaultSampleSeed = 2024;
inline constexpr int kSampleRecordCount = 1277;

std::vector<RosterRecord> makeSampleRoster(std::uint64_t seed = kDefaultSampleSeed);

// UTF-8 without BOM, LF line ends, header "身份证号,准考证号,姓名,成绩", then the
// records in record order.
std::string sampleRosterCsv(std::uint64_t seed = kDefaultSampleSeed);

} // namespace roster
