// The score lookup behind Form1's confirm button, free of any window: derive
// the pair key of the two typed texts once, walk records 1 to the record count
// comparing both number tables at every record, and open only the name and
// score of the first record that matches both. The walk goes on to the last
// record whatever it found, so its time gives no slot away. The record cursor
// is the caller's (a member of Form1); it is left on the match, or one past
// the last record when nothing matched.
#pragma once

#include "roster/core/PairKey.h"
#include "roster/core/Table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace roster {

// Form1's four tables, as the lookup reads them.
struct RosterTables
{
    const Table &zhunkaozhenghao;
    const Table &xingming;
    const Table &shenfenzhenghao;
    const Table &chengji;
};

// The four tables filled from a sealed roster in the order Form1's Load
// fills them, for what runs the lookup without Form1: the web engine, the
// office's proof, tests and benchmarks.
struct FilledTables
{
    explicit FilledTables(const SealedRoster &r);
    RosterTables refs() const { return {zhunkaozhenghao, xingming, shenfenzhenghao, chengji}; }

    Table zhunkaozhenghao;
    Table xingming;
    Table shenfenzhenghao;
    Table chengji;
};

enum class LookupStatus {
    Found,
    NotFound,
    Failed, // the key derivation could not get its memory; nothing was scanned
};

struct LookupAnswer
{
    LookupStatus status = LookupStatus::NotFound;
    std::u16string name;  // exactly as stored
    std::u16string score; // exactly as stored; the absent marker is left to the window
};

// The scan alone: records 1..recordCount, first match wins. A record matches
// when both digests match and its name and score open under the key.
bool scan(const PairKey &key, const RosterTables &tables, int recordCount, std::int16_t &cursor,
          LookupAnswer *answer = nullptr);

LookupAnswer lookup(const SealedRoster &roster, const RosterTables &tables,
                    std::u16string_view idCard, std::u16string_view ticket, std::int16_t &cursor);

} // namespace roster
