// The roster this build was made for, sealed from SCORE_QUERY_ROSTER at build
// time (library sq_roster_builtin). Only main.cpp and a few tests use it; the
// windows take whichever roster they are given.
#pragma once

#include "roster/core/SealedRoster.h"

namespace roster {
const SealedRoster &builtInRoster();
}
