// libFuzzer target: arbitrary bytes through readPayload, as they are and
// again with the digest made right for them, so that mutations also reach
// every check behind the digest, as a crafted file would. What the reader
// accepts must be what the writer would write for it, lie inside the
// bytes, read as cut short when cut, and give a lookup that stays within
// its slots. A violation says what broke and aborts, so libFuzzer keeps the
// input.
#include "fuzz/Invariant.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/ScoreLookup.h"
#include "roster/intake/PayloadWriter.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace roster;

namespace {

std::uint64_t totalSize(const std::vector<unsigned char> &b)
{
    std::uint64_t v = 0;
    for (std::size_t i = 8; i-- > 0;)
        v = v << 8 | b[payload::kTotalSizeAt + i];
    return v;
}

bool isEmpty(const Payload &p)
{
    return p.roster.slotCount == 0 && p.roster.kdf.opslimit == 0 &&
           std::all_of(p.roster.columns.begin(), p.roster.columns.end(),
                       [](const SealedColumn &c) { return c.data == nullptr; }) &&
           p.appTitle.empty() && p.contactPhone.empty() && p.releaseVersion.empty();
}

void checkAccepted(const std::vector<unsigned char> &bytes, const Payload &p)
{
    const SealedRoster &r = p.roster;
    CHECK(r.slotCount >= 1 && r.slotCount <= kMaxSlots);
    const std::uint64_t total = totalSize(bytes);
    CHECK(total <= bytes.size());
    // Every table inside the payload, after the header, one after another.
    const unsigned char *at = bytes.data() + payload::kHeaderBytes;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        const SealedColumn &col = r.columns[c];
        CHECK(col.data == at);
        const std::size_t size = std::size_t(r.slotCount) * col.entrySize;
        CHECK(size <= std::size_t(bytes.data() + total - at));
        at += size;
    }

    // The writer writes these very bytes for what was read.
    SealedImage image;
    image.slotCount = r.slotCount;
    image.kdf = r.kdf;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        image.entrySizes[c] = r.columns[c].entrySize;
        image.columns[c].assign(r.columns[c].data, r.columns[c].data + std::size_t(r.slotCount) *
                                                                           r.columns[c].entrySize);
    }
    const std::vector<unsigned char> written =
        payloadBytes(image, {p.appTitle, p.contactPhone, p.releaseVersion});
    CHECK(written.size() == total);
    CHECK(std::equal(written.begin(), written.end(), bytes.begin()));

    // Cut anywhere short of its end, it is a cut payload.
    const std::size_t cut =
        std::size_t(total) - 1 - std::size_t(bytes[total / 2]) % std::size_t(total);
    Payload shorter;
    CHECK(readPayload({bytes.data(), cut}, shorter) ==
          (cut == 0 ? PayloadStatus::Missing : PayloadStatus::Truncated));
    CHECK(isEmpty(shorter));

    // A lookup walks the accepted tables. The input's strength could ask
    // for hours or terabytes, so the key is derived at the least: the walk
    // is what is fuzzed here, not Argon2id.
    SealedRoster weak = r;
    weak.kdf.opslimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    weak.kdf.memlimitBytes = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    const FilledTables tables(weak);
    const LookupAnswer a = lookup(weak, tables.refs(), p.appTitle, p.contactPhone);
    CHECK(a.status != LookupStatus::Failed);
    CHECK(a.slot >= 1 && a.slot <= weak.slotCount + 1);
    CHECK((a.status == LookupStatus::Found) == (a.slot <= weak.slotCount));
    if (a.status == LookupStatus::Found) {
        // Only a slot whose digests are the key's answers.
        const PairKey key = PairKey::derive(weak.kdf, p.appTitle, p.contactPhone);
        for (Column c : {Column::Zhunkaozhenghao, Column::Shenfenzhenghao})
            CHECK(key.matches(c, a.slot, weak.entry(c, a.slot)));
    }
}

void readOnce(const std::vector<unsigned char> &bytes)
{
    Payload p;
    const PayloadStatus status = readPayload(bytes, p);
    if (status == PayloadStatus::Ok)
        checkAccepted(bytes, p);
    else
        CHECK(isEmpty(p));
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
        CHECK(status == PayloadStatus::Missing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!initCrypto())
        return 0;
    // A copy of exactly this size, so that any read past it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    readOnce(bytes);

    // The digest made right over what the header says is the payload.
    if (size < payload::kFrameBytes ||
        !std::equal(std::begin(payload::kMagic), std::end(payload::kMagic), bytes.begin()))
        return 0;
    const std::uint64_t total = totalSize(bytes);
    if (total < payload::kFrameBytes + payload::kPayloadDigestBytes || total > size)
        return 0;
    const std::size_t end = std::size_t(total) - payload::kPayloadDigestBytes;
    crypto_generichash(bytes.data() + end, payload::kPayloadDigestBytes, bytes.data(), end, nullptr,
                       0);
    readOnce(bytes);
    return 0;
}
