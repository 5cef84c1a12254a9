// What each rosterverify executable is built for: the sealed roster it proves
// and the intake options that roster was sealed with (rostergen's, in order).
// The build generates the definitions (score_query_add_rosterverify).
#pragma once

#include "roster/core/SealedRoster.h"

#include <QStringList>

namespace rosterverify {
const roster::SealedRoster &provenRoster();
QStringList sealedWith();
} // namespace rosterverify
