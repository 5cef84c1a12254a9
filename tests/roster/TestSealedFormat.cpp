// Known answers for the sealed byte format (tests/roster/KnownPayload.h):
// each record's digests and ciphertexts as the core makes them, and a whole
// payload read in place and looked up. The core is checked against these
// bytes, not against itself, by every compiler that builds it: this test
// uses the standard library and the core only, so the Windows tree runs it
// under Wine and the web tree under node.
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/ScoreLookup.h"
#include "tests/roster/KnownPayload.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

using namespace roster;

namespace {

int g_failures = 0;

void check(bool ok, int slot, const char *what)
{
    if (!ok) {
        std::printf("FAIL slot %d: %s\n", slot, what);
        ++g_failures;
    }
}

std::string hex(std::span<const unsigned char> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 0xf];
    }
    return s;
}

KdfParams knownKdf()
{
    KdfParams kdf;
    kdf.opslimit = known::kOpslimit;
    kdf.memlimitBytes = known::kMemlimitBytes;
    for (int i = 0; i < kSaltBytes; ++i)
        kdf.salt[std::size_t(i)] = static_cast<unsigned char>(i);
    return kdf;
}

void checkRecord(const known::Record &k)
{
    const int n = k.slot;
    const PairKey key = PairKey::derive(knownKdf(), k.idCard, k.ticket);
    check(key.isValid(), n, "key derivation");
    check(hex(key.digest(Column::Zhunkaozhenghao, n)) == k.ticketDigest, n, "ticket digest");
    check(hex(key.digest(Column::Shenfenzhenghao, n)) == k.idDigest, n, "ID-card digest");
    check(hex(key.seal(Column::Xingming, n, k.name, known::kNamePadded)) == k.nameSealed, n,
          "name ciphertext");
    check(hex(key.seal(Column::Chengji, n, k.score, known::kScorePadded)) == k.scoreSealed, n,
          "score ciphertext");

    // The stream the lookup walks gives the same digests, ticket's first.
    unsigned char both[PairKey::kSlotDigestBytes];
    check(key.slotDigests(n, 1, both) && hex({both, both + kDigestBytes}) == k.ticketDigest &&
              hex({both + kDigestBytes, both + 2 * kDigestBytes}) == k.idDigest,
          n, "one slot of the digest stream");

    // The fixed bytes open to the right texts, and only for their own slot and pair.
    check(key.matches(Column::Shenfenzhenghao, n, known::unhex(k.idDigest)), n,
          "ID-card digest matches");
    check(!key.matches(Column::Shenfenzhenghao, n + 1, known::unhex(k.idDigest)), n,
          "digest bound to its slot");
    check(key.open(Column::Xingming, n, known::unhex(k.nameSealed)) == std::u16string(k.name), n,
          "name opens");
    check(key.open(Column::Chengji, n, known::unhex(k.scoreSealed)) == std::u16string(k.score), n,
          "score opens");
    // The slot is bound as all 32 bits: the slot 65536 apart does not open.
    check(!key.open(Column::Chengji, n + 65536, known::unhex(k.scoreSealed)), n,
          "ciphertext bound to all of its slot number");
    check(!key.open(Column::Chengji, n, known::unhex(k.nameSealed)), n,
          "name does not open as a score");
    const PairKey other = PairKey::derive(knownKdf(), k.idCard, u"2024010199");
    check(!other.open(Column::Xingming, n, known::unhex(k.nameSealed)), n,
          "another pair opens nothing");
}

// The digests of many slots in one call are those of each slot alone,
// across the stream's block boundaries and at the top of the slot range.
void checkDigestStream()
{
    const PairKey key = PairKey::derive(knownKdf(), u"a", u"b");
    for (const std::int32_t first : {1, 70001, kMaxSlots - 4}) {
        std::vector<unsigned char> many(5 * PairKey::kSlotDigestBytes);
        check(key.slotDigests(first, 5, many.data()), first, "five slots of the stream");
        for (std::int32_t i = 0; i < 5; ++i) {
            const std::vector<unsigned char> one = key.digest(Column::Zhunkaozhenghao, first + i);
            const auto at =
                many.begin() + std::ptrdiff_t(std::size_t(i) * PairKey::kSlotDigestBytes);
            check(one == std::vector<unsigned char>(at, at + kDigestBytes), first + i,
                  "stream slot equals its own digest");
        }
    }
    unsigned char two[2 * PairKey::kSlotDigestBytes];
    check(!key.slotDigests(kMaxSlots, 2, two), kMaxSlots, "no digests past the last slot");
    check(!key.slotDigests(0, 1, two), 0, "no slot 0");
}

void checkPayload()
{
    const std::vector<unsigned char> bytes = known::unhex(known::kPayload);
    // At an odd address, as a payload may stand in a program file.
    std::vector<unsigned char> shifted(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    const std::span<const unsigned char> odd(shifted.data() + 1, bytes.size());

    Payload p;
    check(readPayload(odd, p) == PayloadStatus::Ok, 0, "the known payload reads");
    const SealedRoster &r = p.roster;
    check(r.slotCount == std::int32_t(known::kPayloadSlots), 0, "slot count");
    check(r.kdf.opslimit == known::kOpslimit && r.kdf.memlimitBytes == known::kMemlimitBytes &&
              r.kdf.salt == knownKdf().salt,
          0, "strength and salt");
    check(p.appTitle == known::kTitle && p.contactPhone == known::kPhone &&
              p.releaseVersion == known::kVersion,
          0, "build values");
    // The tables are the given bytes themselves, one after the other.
    std::size_t at = payload::kHeaderBytes;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        check(r.columns[c].data == odd.data() + at &&
                  r.columns[c].entrySize == known::kEntrySizes[c],
              int(c), "table read in place");
        at += known::kPayloadSlots * known::kEntrySizes[c];
        check(r.entry(Column(c), 3)[0] == known::kPadding, 3, "padding slot");
    }

    const FilledTables tables(r);
    for (const known::Record &k : known::kRecords) {
        if (std::size_t(k.slot) > known::kPayloadSlots)
            continue;
        check(hex(r.entry(Column::Shenfenzhenghao, k.slot)) == k.idDigest, k.slot,
              "ID-card digest in its table");
        const LookupAnswer a = lookup(r, tables.refs(), k.idCard, k.ticket);
        check(a.status == LookupStatus::Found && a.slot == k.slot && a.name == k.name &&
                  a.score == k.score,
              k.slot, "looked up in the payload");
    }
    const LookupAnswer miss =
        lookup(r, tables.refs(), known::kRecords[0].idCard, known::kRecords[1].ticket);
    check(miss.status == LookupStatus::NotFound && miss.slot == 4, 4, "a crossed pair misses");
}

} // namespace

int main()
{
    if (!initCrypto()) {
        std::printf("FAIL: libsodium could not be initialised\n");
        return 1;
    }
    for (const known::Record &k : known::kRecords)
        checkRecord(k);
    checkDigestStream();
    checkPayload();
    std::printf("%s: %d known records and the known payload checked\n",
                g_failures ? "FAIL" : "PASS", int(std::size(known::kRecords)));
    return g_failures ? 1 : 0;
}
