// The roster this build was made for, sealed from SCORE_QUERY_ROSTER at build
// time (library sq_roster_builtin). The windows take whichever roster they
// are given, so tests can run them on small fixture rosters.
#pragma once

#include "roster/core/SealedRoster.h"

namespace roster {
const SealedRoster &builtInRoster();
}
