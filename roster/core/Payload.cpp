#include "roster/core/Payload.h"

#include "roster/core/PairKey.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace roster {

namespace {

using namespace payload;

// Byte by byte: the payload may stand at any alignment, and the host's
// byte order does not matter.
std::uint64_t load(std::span<const unsigned char> bytes, std::size_t at, std::size_t width)
{
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = v << 8 | bytes[at + i];
    return v;
}

std::uint32_t load32(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(load(bytes, at, 4));
}

// Reads the UTF-16LE texts that follow the tables; false if one runs past `end`.
class ValueReader
{
public:
    ValueReader(std::span<const unsigned char> bytes, std::size_t at, std::size_t end)
        : m_bytes(bytes)
        , m_at(at)
        , m_end(end)
    {}

    bool read(std::u16string &text)
    {
        if (m_end - m_at < 4)
            return false;
        const std::uint32_t units = load32(m_bytes, m_at);
        m_at += 4;
        if (units > (m_end - m_at) / 2)
            return false;
        text.resize(units);
        for (std::size_t i = 0; i < units; ++i, m_at += 2)
            text[i] = char16_t(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
        return true;
    }
    bool atEnd() const { return m_at == m_end; }

private:
    std::span<const unsigned char> m_bytes;
    std::size_t m_at;
    std::size_t m_end;
};

bool isNumberColumn(std::size_t c)
{
    return Column(c) == Column::Zhunkaozhenghao || Column(c) == Column::Shenfenzhenghao;
}

} // namespace

PayloadStatus readPayload(std::span<const unsigned char> bytes, Payload &out)
{
    out = Payload{};
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
        return PayloadStatus::Missing;
    const std::size_t magicHave = std::min(bytes.size(), sizeof kMagic);
    if (!std::equal(kMagic, kMagic + magicHave, bytes.begin()))
        return PayloadStatus::Damaged;
    if (bytes.size() < kFrameBytes)
        return PayloadStatus::Truncated;

    // The frame and the digest first: they are the same in every version,
    // so a bit flipped anywhere is damage, and only an intact payload can
    // be of a version this reader does not know.
    const std::uint64_t total = load(bytes, kTotalSizeAt, 8);
    if (total > std::uint64_t(bytes.size()))
        return PayloadStatus::Truncated;
    if (total < kFrameBytes + kPayloadDigestBytes || !initCrypto())
        return PayloadStatus::Damaged;
    const std::span<const unsigned char> whole = bytes.first(std::size_t(total));
    const std::size_t end = whole.size() - kPayloadDigestBytes;
    unsigned char digest[kPayloadDigestBytes];
    crypto_generichash(digest, sizeof digest, whole.data(), end, nullptr, 0);
    if (sodium_memcmp(digest, whole.data() + end, sizeof digest) != 0)
        return PayloadStatus::Damaged;
    if (load32(whole, kVersionAt) != kFormatVersion)
        return PayloadStatus::UnknownVersion;

    // Version 1. An intact digest does not make the header true (anyone can
    // compute one), so every size is still checked against the bytes.
    if (load32(whole, kHeaderSizeAt) != kHeaderBytes || end < kHeaderBytes)
        return PayloadStatus::Damaged;
    Payload p;
    SealedRoster &r = p.roster;
    r.kdf.opslimit = load(whole, kOpslimitAt, 8);
    r.kdf.memlimitBytes = load(whole, kMemlimitAt, 8);
    std::copy_n(whole.begin() + kSaltAt, kSaltBytes, r.kdf.salt.begin());
    const std::uint32_t slots = load32(whole, kSlotCountAt);
    if (r.kdf.opslimit < kMinOpslimit || r.kdf.opslimit > kMaxOpslimit ||
        r.kdf.memlimitBytes < kMinMemlimit || r.kdf.memlimitBytes > kMaxMemlimit || slots < 1 ||
        slots > kMaxSlotCount)
        return PayloadStatus::Damaged;
    r.slotCount = std::int32_t(slots);

    std::size_t at = kHeaderBytes;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        const std::uint32_t entrySize = load32(whole, kEntrySizesAt + 4 * c);
        // The lookup compares digests of one size and opens only what can
        // hold a nonce, some text and a tag.
        if (isNumberColumn(c) ? entrySize != std::uint32_t(kDigestBytes)
                              : entrySize <= PairKey::sealedSize(0))
            return PayloadStatus::Damaged;
        // Below 2^64: both factors are below 2^32.
        const std::uint64_t size = std::uint64_t(slots) * entrySize;
        if (size > end - at)
            return PayloadStatus::Damaged;
        r.columns[c] = SealedColumn{whole.data() + at, entrySize};
        at += std::size_t(size);
    }
    ValueReader values(whole, at, end);
    if (!values.read(p.appTitle) || !values.read(p.contactPhone) ||
        !values.read(p.releaseVersion) || !values.atEnd())
        return PayloadStatus::Damaged;
    out = std::move(p);
    return PayloadStatus::Ok;
}

} // namespace roster
