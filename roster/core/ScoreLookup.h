// The score lookup behind Form1's confirm button, free of any window: derive
// the pair key of the two typed texts once, walk slots 1 to the slot count
// comparing both number tables at every slot, and open only the name and
// score of the first slot that matches both. The walk goes on to the last
// slot whatever it found, so its time gives no slot away. The answer says
// where the walk stopped: Form1 keeps that in its record cursor.
#pragma once

#include "roster/core/PairKey.h"
#include "roster/core/SecureBuffer.h"
#include "roster/core/Table.h"

#include <cstdint>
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
    // Found: the slot of the match. NotFound: one past the last slot, where
    // the walk ended. Failed: 0.
    std::int32_t slot = 0;
    SecureText name;  // exactly as stored
    SecureText score; // exactly as stored; the absent marker is left to the window
};

// The scan alone: slots 1..slotCount, first match wins. A slot matches when
// both digests match and its name and score open under the key. Returns the
// slot of the match, or slotCount + 1.
std::int32_t scan(const PairKey &key, const RosterTables &tables, std::int32_t slotCount,
                  LookupAnswer *answer = nullptr);

LookupAnswer lookup(const SealedRoster &roster, const RosterTables &tables,
                    std::u16string_view idCard, std::u16string_view ticket);

} // namespace roster
