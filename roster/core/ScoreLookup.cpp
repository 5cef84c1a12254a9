#include "roster/core/ScoreLookup.h"

namespace roster {

FilledTables::FilledTables(const SealedRoster &r)
    : zhunkaozhenghao(r.recordCount)
    , xingming(r.recordCount)
    , shenfenzhenghao(r.recordCount)
    , chengji(r.recordCount)
{
    fillTable(xingming, r, Column::Xingming);
    fillTable(chengji, r, Column::Chengji);
    fillTable(shenfenzhenghao, r, Column::Shenfenzhenghao);
    fillTable(zhunkaozhenghao, r, Column::Zhunkaozhenghao);
}

bool scan(const PairKey &key, const RosterTables &tables, int recordCount, std::int16_t &cursor,
          LookupAnswer *answer)
{
    // Every slot is compared on every lookup, so the time a lookup takes
    // does not tell where in the tables its record stands.
    std::int16_t found = 0;
    for (cursor = 1; cursor <= recordCount; ++cursor) {
        // Both comparisons at every record: the time of a miss says nothing
        // about which of the two numbers was wrong.
        const bool idMatches =
            key.matches(Column::Shenfenzhenghao, cursor, tables.shenfenzhenghao[cursor]);
        const bool ticketMatches =
            key.matches(Column::Zhunkaozhenghao, cursor, tables.zhunkaozhenghao[cursor]);
        if (!(idMatches && ticketMatches) || found)
            continue;
        // A digest match whose ciphertexts do not open is a damaged entry,
        // not an answer: keep looking rather than show garbage.
        std::optional<std::u16string> name =
            key.open(Column::Xingming, cursor, tables.xingming[cursor]);
        std::optional<std::u16string> score =
            key.open(Column::Chengji, cursor, tables.chengji[cursor]);
        if (!name || !score)
            continue;
        found = cursor;
        if (answer) {
            answer->status = LookupStatus::Found;
            answer->name = std::move(*name);
            answer->score = std::move(*score);
        }
    }
    // Left on the first match, or one past the last record.
    if (found)
        cursor = found;
    return found != 0;
}

LookupAnswer lookup(const SealedRoster &roster, const RosterTables &tables,
                    std::u16string_view idCard, std::u16string_view ticket, std::int16_t &cursor)
{
    LookupAnswer answer;
    const PairKey key = PairKey::derive(roster.kdf, idCard, ticket);
    if (!key.isValid()) {
        answer.status = LookupStatus::Failed;
        return answer;
    }
    scan(key, tables, roster.recordCount, cursor, &answer);
    return answer;
}

} // namespace roster
