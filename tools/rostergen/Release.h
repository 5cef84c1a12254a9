// rostergen's release step and its re-check:
//   rostergen release --in FILE.csv --programs DIR --out DIR --seed SEED
//                     --title T --phone P [--version V]
//                     (--opslimit N --memlimit-mib N | --test-fixture)
//                     [INTAKE...] [--jobs N] [--version-file FILE]
// checks the roster, seals it, stamps it with the build values into copies of
// the stock programs found in --programs (score-query, score-query.exe,
// score-query.html; an absent one is skipped and said so), reads the payload
// back out of every stamped copy, proves every record of the file against
// what was read back, and writes the stamped copies and their SHA256SUMS to
// --out. They are made in a temporary folder beside it, renamed into place
// only when every step passed; an earlier release in --out is removed first,
// so a failure leaves none to mistake for this one.
//   rostergen verify --program STAMPED [--in FILE.csv [INTAKE...]] [--jobs N]
// prints the build values and the tables' digest of a stamped program and,
// with --in, proves the file's records against its payload again.
#pragma once

#include <string>
#include <vector>

namespace roster::tools {

int releaseCommand(const std::vector<std::string> &args);
int verifyCommand(const std::vector<std::string> &args);

// The lines of rostergen's usage text for these two commands.
std::string releaseUsage();

} // namespace roster::tools
