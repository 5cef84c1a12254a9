#include "roster/intake/Sealer.h"

#include "roster/core/PairKey.h"
#include "roster/intake/Format.h"
#include "roster/intake/TextPair.h"
#include "roster/intake/Workers.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace roster {

namespace {

constexpr std::size_t kPadBlock = 16;

using PlainDigest = std::array<unsigned char, crypto_generichash_BYTES>;

// Every name (and every score) is padded to one length, the longest plus at
// least one byte of padding, so ciphertext lengths say nothing.
std::size_t paddedSizeFor(const std::vector<RosterRecord> &records,
                          std::u16string RosterRecord::*member)
{
    std::size_t longest = 0;
    for (const RosterRecord &r : records)
        longest = std::max(longest, PairKey::plainSize(r.*member));
    const std::size_t needed = longest + 1;
    return std::max(kMinPaddedText, (needed + kPadBlock - 1) / kPadBlock * kPadBlock);
}

// BLAKE2b over a domain tag, the seed and the roster digest: every secret of
// a build follows from these, so a changed roster changes every entry while
// an unchanged one reseals byte for byte.
void buildHash(unsigned char *out, std::size_t outLen, const char *tag, const std::string &seed,
               const PlainDigest &digest)
{
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, outLen);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(tag), std::strlen(tag));
    const auto seedLen = static_cast<std::uint32_t>(seed.size());
    unsigned char len[4];
    for (int i = 0; i < 4; ++i)
        len[i] = static_cast<unsigned char>((seedLen >> (8 * i)) & 0xff);
    crypto_generichash_update(&st, len, sizeof len);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(seed.data()),
                              seed.size());
    crypto_generichash_update(&st, digest.data(), digest.size());
    crypto_generichash_final(&st, out, outLen);
}

// A reproducible stream of random bytes under a build secret.
class BuildStream
{
public:
    BuildStream(const char *tag, const std::string &seed, const PlainDigest &digest)
    {
        buildHash(m_key, sizeof m_key, tag, seed, digest);
    }
    ~BuildStream() { sodium_memzero(m_key, sizeof m_key); }

    // Bytes for one purpose (a slot number, or 0 for the order).
    void fill(unsigned char *out, std::size_t size, std::uint64_t purpose) const
    {
        unsigned char nonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
        for (int i = 0; i < 8; ++i)
            nonce[i] = static_cast<unsigned char>((purpose >> (8 * i)) & 0xff);
        crypto_stream_chacha20_ietf(out, size, nonce, m_key);
    }

private:
    unsigned char m_key[crypto_stream_chacha20_ietf_KEYBYTES] = {};
};

// slot[i] for record i: a uniform permutation of 1..slotCount (Fisher-Yates,
// rejection-sampled), so a record's slot says nothing of its place in the
// office's file, which is rank order.
std::vector<std::int32_t> drawSlots(std::int32_t slotCount, const BuildStream &stream)
{
    std::vector<std::int32_t> slots(static_cast<std::size_t>(slotCount));
    for (std::int32_t i = 0; i < slotCount; ++i)
        slots[std::size_t(i)] = i + 1;
    std::vector<unsigned char> bytes;
    std::size_t used = 0;
    std::uint64_t block = 0;
    auto next32 = [&]() {
        if (used + 4 > bytes.size()) {
            bytes.assign(4096, 0);
            stream.fill(bytes.data(), bytes.size(), block++ << 32);
            used = 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes[used++]) << (8 * i);
        return v;
    };
    for (std::int32_t i = slotCount - 1; i > 0; --i) {
        const auto range = std::uint32_t(i + 1);
        const std::uint32_t limit = UINT32_MAX - UINT32_MAX % range;
        std::uint32_t v = 0;
        do
            v = next32();
        while (v >= limit);
        std::swap(slots[std::size_t(i)], slots[std::size_t(v % range)]);
    }
    return slots;
}

// Records that hold the same pair (test fixtures only) keep their file order
// among their slots, so the first of them in the file still answers.
void keepDuplicatesInFileOrder(const std::vector<RosterRecord> &records,
                               std::vector<std::int32_t> &slots)
{
    std::unordered_map<TextPair, std::vector<std::size_t>, TextPairHash> groups;
    for (std::size_t i = 0; i < records.size(); ++i)
        groups[{records[i].idCard, records[i].ticket}].push_back(i);
    for (const auto &group : groups) {
        const std::vector<std::size_t> &members = group.second;
        if (members.size() < 2)
            continue;
        std::vector<std::int32_t> taken;
        for (std::size_t i : members)
            taken.push_back(slots[i]);
        std::sort(taken.begin(), taken.end());
        for (std::size_t k = 0; k < members.size(); ++k)
            slots[members[k]] = taken[k];
    }
}

} // namespace

SealOptions fixtureSealOptions(std::string_view seed)
{
    SealOptions o;
    o.opslimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memlimitBytes = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    o.seed = std::string(seed);
    return o;
}

SealedRoster SealedImage::view() const
{
    SealedRoster r;
    r.slotCount = slotCount;
    r.kdf = kdf;
    for (std::size_t c = 0; c < columns.size(); ++c)
        r.columns[c] = SealedColumn{columns[c].data(), entrySizes[c]};
    return r;
}

namespace {

// A digest of the plain records, from which the salt and the slot order are
// drawn: another roster under the same seed gets others.
PlainDigest plainRecordsDigest(const std::vector<RosterRecord> &records)
{
    PlainDigest d{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, d.size());
    const char tag[] = "score-query/roster/v2";
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(tag), sizeof tag - 1);
    auto add = [&st](std::u16string_view units) {
        std::vector<unsigned char> bytes(PairKey::lengthPrefixedSize(units));
        PairKey::putLengthPrefixed(bytes.data(), units);
        crypto_generichash_update(&st, bytes.data(), bytes.size());
    };
    for (const RosterRecord &r : records) {
        add(r.idCard);
        add(r.ticket);
        add(r.name);
        add(r.score);
    }
    crypto_generichash_final(&st, d.data(), d.size());
    return d;
}

} // namespace

int paddedSlotCount(int records)
{
    return std::max(kSlotBlock, (records + kSlotBlock - 1) / kSlotBlock * kSlotBlock);
}

std::string tooManyRecords(int records, std::size_t slotBytes)
{
    // The intake knows no padded sizes yet and says the most any roster holds.
    const std::string_view fit = slotBytes <= kMinSlotBytes
                                     ? "即使姓名和成绩都很短，一份名单最多 %1 条记录"
                                     : "按这份名单的姓名和成绩的长度，一份名单最多 %1 条记录";
    return fill("名单有 %1 条记录，封存后的名单要占 %2 MiB，超过了 %3 MiB 的上限"
                "（网页版把封存的名单整个带在页面里，每位考生都要把它下载到手机上）：",
                {std::to_string(records),
                 fixedPoint(std::uint64_t(paddedSlotCount(records)) * slotBytes, 1 << 20, 2),
                 std::to_string(kMaxTableBytes >> 20)}) +
           fill(fit, {std::to_string(maxRecordsFor(slotBytes))}) + "，请把名单分成几份，分别发布";
}

SealedImage sealRoster(const std::vector<RosterRecord> &records, const SealOptions &options,
                       std::string *error)
{
    SealedImage t;
    const auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        return SealedImage{};
    };
    if (!initCrypto())
        return fail("无法初始化 libsodium，不能封存名单");
    if (records.size() > std::size_t(kMaxRecords))
        return fail(tooManyRecords(int(records.size())));
    const int count = int(records.size());
    const std::size_t namePadded = paddedSizeFor(records, &RosterRecord::name);
    const std::size_t scorePadded = paddedSizeFor(records, &RosterRecord::score);
    const std::size_t slotBytes =
        2 * kDigestBytes + PairKey::sealedSize(namePadded) + PairKey::sealedSize(scorePadded);
    if (count > maxRecordsFor(slotBytes))
        return fail(tooManyRecords(count, slotBytes));
    const std::int32_t slots = paddedSlotCount(count);
    const PlainDigest digest = plainRecordsDigest(records);
    t.slotCount = slots;
    t.kdf.opslimit = options.opslimit;
    t.kdf.memlimitBytes = options.memlimitBytes;
    buildHash(t.kdf.salt.data(), t.kdf.salt.size(), "score-query/salt/v2", options.seed, digest);
    t.entrySizes[std::size_t(Column::Zhunkaozhenghao)] = kDigestBytes;
    t.entrySizes[std::size_t(Column::Shenfenzhenghao)] = kDigestBytes;
    t.entrySizes[std::size_t(Column::Xingming)] = PairKey::sealedSize(namePadded);
    t.entrySizes[std::size_t(Column::Chengji)] = PairKey::sealedSize(scorePadded);
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        t.columns[c].assign(std::size_t(slots) * t.entrySizes[c], 0);

    const BuildStream order("score-query/order/v2", options.seed, digest);
    t.slotOf = drawSlots(slots, order);
    keepDuplicatesInFileOrder(records, t.slotOf);
    auto entryAt = [&t](std::size_t column, int slot) {
        return t.columns[column].begin() +
               std::ptrdiff_t(std::size_t(slot - 1) * t.entrySizes[column]);
    };

    // The slots no record took hold random bytes, which no key opens or
    // matches and which look like any digest or ciphertext.
    const BuildStream padding("score-query/padding/v2", options.seed, digest);
    for (int i = count; i < slots; ++i) {
        const std::int32_t slot = t.slotOf[std::size_t(i)];
        std::vector<unsigned char> bytes;
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            bytes.resize(bytes.size() + t.entrySizes[c]);
        padding.fill(bytes.data(), bytes.size(), std::uint64_t(slot));
        auto from = bytes.begin();
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            std::copy_n(from, t.entrySizes[c], entryAt(c, slot));
            from += std::ptrdiff_t(t.entrySizes[c]);
        }
    }
    t.slotOf.resize(std::size_t(count));

    // Each worker takes the next record; every record writes only its own
    // entries, so the output does not depend on the number of workers.
    std::atomic<bool> failed{false};
    std::atomic<bool> halt{false};
    forEachOnWorkers(
        std::size_t(count), options.jobs,
        [&](std::size_t i) {
            // Checked between records: one key derivation is the longest wait.
            if (options.cancel && *options.cancel) {
                halt = true;
                return;
            }
            const RosterRecord &r = records[i];
            const std::int32_t n = t.slotOf[i];
            const PairKey key = PairKey::derive(t.kdf, r.idCard, r.ticket);
            const std::vector<unsigned char> entries[kColumnCount] = {
                key.digest(Column::Zhunkaozhenghao, n),
                key.seal(Column::Xingming, n, r.name, namePadded),
                key.digest(Column::Shenfenzhenghao, n),
                key.seal(Column::Chengji, n, r.score, scorePadded),
            };
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                if (entries[c].size() != t.entrySizes[c]) {
                    failed = true;
                    halt = true;
                    break;
                }
                std::copy(entries[c].begin(), entries[c].end(), entryAt(c, n));
            }
        },
        &halt, options.progress);

    if (options.cancel && *options.cancel && !failed)
        return fail(std::string(kStoppedText));
    if (failed)
        return fail("封存失败：密钥派生要不到所需的内存，请关闭其他程序后重试");
    if (error)
        error->clear();
    return t;
}

} // namespace roster
