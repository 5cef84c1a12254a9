#include "roster/core/ScoreLookup.h"

#include <utility>

namespace roster {

FilledTables::FilledTables(const SealedRoster &r)
    : zhunkaozhenghao(r.slotCount)
    , xingming(r.slotCount)
    , shenfenzhenghao(r.slotCount)
    , chengji(r.slotCount)
{
    fillTable(xingming, r, Column::Xingming);
    fillTable(chengji, r, Column::Chengji);
    fillTable(shenfenzhenghao, r, Column::Shenfenzhenghao);
    fillTable(zhunkaozhenghao, r, Column::Zhunkaozhenghao);
}

int scan(const PairKey &key, const RosterTables &tables, int slotCount, LookupAnswer *answer)
{
    // Every slot is compared on every lookup, so the time a lookup takes
    // does not tell where in the tables its record stands.
    int found = 0;
    for (int slot = 1; slot <= slotCount; ++slot) {
        // Both comparisons at every slot: the time of a miss says nothing
        // about which of the two numbers was wrong.
        const bool idMatches =
            key.matches(Column::Shenfenzhenghao, slot, tables.shenfenzhenghao[slot]);
        const bool ticketMatches =
            key.matches(Column::Zhunkaozhenghao, slot, tables.zhunkaozhenghao[slot]);
        if (!(idMatches && ticketMatches) || found)
            continue;
        // A digest match whose ciphertexts do not open is a damaged entry,
        // not an answer: keep looking rather than show garbage.
        std::optional<SecureText> name = key.open(Column::Xingming, slot, tables.xingming[slot]);
        std::optional<SecureText> score = key.open(Column::Chengji, slot, tables.chengji[slot]);
        if (!name || !score)
            continue;
        found = slot;
        if (answer) {
            answer->name = std::move(*name);
            answer->score = std::move(*score);
        }
    }
    const int stopped = found ? found : slotCount + 1;
    if (answer) {
        answer->status = found ? LookupStatus::Found : LookupStatus::NotFound;
        answer->slot = stopped;
    }
    return stopped;
}

LookupAnswer lookup(const SealedRoster &roster, const RosterTables &tables,
                    std::u16string_view idCard, std::u16string_view ticket)
{
    LookupAnswer answer;
    const PairKey key = PairKey::derive(roster.kdf, idCard, ticket);
    if (!key.isValid()) {
        answer.status = LookupStatus::Failed;
        return answer;
    }
    scan(key, tables, roster.slotCount, &answer);
    return answer;
}

} // namespace roster
