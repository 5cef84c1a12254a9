#include "roster/core/ScoreLookup.h"

#include <algorithm>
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

namespace {

// Slots whose digests are made in one stream call: large enough that the
// stream runs at full speed, small enough to stay in the first-level cache.
constexpr std::int64_t kChunkSlots = 128;

// The derived digests of one chunk, wiped when the walk ends.
struct DigestChunk
{
    unsigned char bytes[kChunkSlots * PairKey::kSlotDigestBytes] = {};
    ~DigestChunk() { secureZero(bytes, sizeof bytes); }
};

} // namespace

std::int32_t scan(const PairKey &key, const RosterTables &tables, std::int32_t slotCount,
                  LookupAnswer *answer)
{
    // Every slot is compared on every lookup, so the time a lookup takes
    // does not tell where in the tables its record stands.
    const std::size_t idAt = PairKey::digestOffset(Column::Shenfenzhenghao);
    const std::size_t ticketAt = PairKey::digestOffset(Column::Zhunkaozhenghao);
    DigestChunk chunk;
    std::int32_t found = 0;
    for (std::int64_t first = 1; first <= slotCount; first += kChunkSlots) {
        const auto count = std::size_t(std::min(kChunkSlots, slotCount - first + 1));
        // Out of range or without a key, nothing matches.
        const bool derived = key.slotDigests(std::int32_t(first), count, chunk.bytes);
        for (std::size_t i = 0; i < count; ++i) {
            const auto slot = std::int32_t(first + std::int64_t(i));
            const unsigned char *digests = chunk.bytes + i * PairKey::kSlotDigestBytes;
            // Both comparisons at every slot: the time of a miss says
            // nothing about which of the two numbers was wrong.
            const bool idMatches =
                PairKey::sameDigest(digests + idAt, tables.shenfenzhenghao[slot]);
            const bool ticketMatches =
                PairKey::sameDigest(digests + ticketAt, tables.zhunkaozhenghao[slot]);
            if (!(derived && idMatches && ticketMatches) || found)
                continue;
            // A digest match whose ciphertexts do not open is a damaged
            // entry, not an answer: keep looking rather than show garbage.
            std::optional<SecureText> name =
                key.open(Column::Xingming, slot, tables.xingming[slot]);
            std::optional<SecureText> score = key.open(Column::Chengji, slot, tables.chengji[slot]);
            if (!name || !score)
                continue;
            found = slot;
            if (answer) {
                answer->name = std::move(*name);
                answer->score = std::move(*score);
            }
        }
    }
    const std::int32_t stopped = found ? found : slotCount + 1;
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
