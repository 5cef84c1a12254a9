// What readPayload refuses, and as what: no payload at all, every cut of the
// known payload, every single bit flipped in it, a version it does not know,
// and headers whose sizes disagree with the bytes or overflow when
// multiplied or added (given a correct digest, as a crafted file has). Core
// and standard library only, so every compiler of the core runs it,
// 32-bit size_t included.
#include "roster/core/Payload.h"
#include "tests/roster/KnownPayload.h"

#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace roster;
using Bytes = std::vector<unsigned char>;

namespace {

const char *name(PayloadStatus s)
{
    switch (s) {
    case PayloadStatus::Ok:
        return "Ok";
    case PayloadStatus::Missing:
        return "Missing";
    case PayloadStatus::Truncated:
        return "Truncated";
    case PayloadStatus::UnknownVersion:
        return "UnknownVersion";
    case PayloadStatus::Damaged:
        return "Damaged";
    }
    return "?";
}

int g_failures = 0;
int g_cases = 0;

void expect(const std::string &what, const Bytes &bytes, PayloadStatus expected)
{
    ++g_cases;
    Payload p;
    const PayloadStatus got = readPayload(bytes, p);
    // Refused means nothing read: no table to point into bytes that failed.
    const bool empty =
        got == PayloadStatus::Ok ||
        (p.roster.slotCount == 0 && p.roster.columns[0].data == nullptr && p.appTitle.empty());
    if (got != expected || !empty) {
        std::printf("FAIL %s: %s, expected %s%s\n", what.c_str(), name(got), name(expected),
                    empty ? "" : " (and something was read)");
        ++g_failures;
    }
}

const Bytes kKnown = known::unhex(known::kPayload);

std::uint64_t load(const Bytes &b, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = width; i-- > 0;)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

void store(Bytes &b, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// The digest made right again over what the header's total size covers.
void redigest(Bytes &b)
{
    const auto total = std::size_t(load(b, payload::kTotalSizeAt, 8));
    const std::size_t end = total - payload::kPayloadDigestBytes;
    crypto_generichash(b.data() + end, payload::kPayloadDigestBytes, b.data(), end, nullptr, 0);
}

// The known payload with one field set, and a digest that fits.
Bytes with(std::size_t at, std::uint64_t value, int width)
{
    Bytes b = kKnown;
    store(b, at, value, width);
    redigest(b);
    return b;
}

constexpr std::size_t kTablesEnd = payload::kHeaderBytes + 3 * (32 + 72 + 32 + 56);
constexpr std::size_t kTitleAt = kTablesEnd;
constexpr std::size_t kPhoneAt = kTitleAt + 4 + 2 * 6;
constexpr std::size_t kVersionValueAt = kPhoneAt + 4 + 2 * 12;

void nothingThere()
{
    expect("empty", {}, PayloadStatus::Missing);
    expect("one zero byte", Bytes(1, 0), PayloadStatus::Missing);
    expect("an unstamped placeholder of zeros", Bytes(64 << 10, 0), PayloadStatus::Missing);
    expect("something else", {'a', 'b', 'c'}, PayloadStatus::Damaged);
    Bytes zerosThenByte(4096, 0);
    zerosThenByte.back() = 1;
    expect("zeros and one other byte", zerosThenByte, PayloadStatus::Damaged);
}

void intact()
{
    expect("the known payload", kKnown, PayloadStatus::Ok);
    for (const unsigned char fill : {0x00, 0xff}) {
        Bytes padded = kKnown;
        padded.insert(padded.end(), 4096, fill);
        expect("followed by section padding " + std::to_string(fill), padded, PayloadStatus::Ok);
    }
}

void cuts()
{
    // Every length short of the whole, every field boundary among them.
    for (std::size_t n = 1; n < kKnown.size(); ++n)
        expect("cut to " + std::to_string(n) + " bytes",
               Bytes(kKnown.begin(), kKnown.begin() + std::ptrdiff_t(n)), PayloadStatus::Truncated);
}

void flippedBits()
{
    for (std::size_t at = 0; at < kKnown.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes b = kKnown;
            b[at] ^= static_cast<unsigned char>(1 << bit);
            // A larger total size than there are bytes reads as a cut.
            PayloadStatus expected = PayloadStatus::Damaged;
            if (at >= payload::kTotalSizeAt && at < payload::kTotalSizeAt + 8 &&
                load(b, payload::kTotalSizeAt, 8) > b.size())
                expected = PayloadStatus::Truncated;
            expect("bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped", b,
                   expected);
        }
    }
}

void versions()
{
    expect("version 2", with(payload::kVersionAt, 2, 4), PayloadStatus::UnknownVersion);
    expect("version 0", with(payload::kVersionAt, 0, 4), PayloadStatus::UnknownVersion);
    // Version 2 may lay out its header otherwise: only the frame is read.
    Bytes v2 = kKnown;
    store(v2, payload::kVersionAt, 2, 4);
    store(v2, payload::kHeaderSizeAt, 0xffffffff, 4);
    store(v2, payload::kSlotCountAt, 0, 4);
    redigest(v2);
    expect("version 2 with a header of its own", v2, PayloadStatus::UnknownVersion);
}

void sizesThatDisagree()
{
    using namespace payload;
    const struct
    {
        const char *what;
        std::size_t at;
        std::uint64_t value;
        int width;
    } fields[] = {
        {"header size 75", kHeaderSizeAt, kHeaderBytes - 1, 4},
        {"header size 2^32 - 1", kHeaderSizeAt, 0xffffffff, 4},
        {"opslimit 0", kOpslimitAt, 0, 8},
        {"opslimit 2^32", kOpslimitAt, std::uint64_t(1) << 32, 8},
        {"memlimit below Argon2id's least", kMemlimitAt, 8191, 8},
        {"memlimit 2^63", kMemlimitAt, std::uint64_t(1) << 63, 8},
        {"no slots", kSlotCountAt, 0, 4},
        {"fewer slots than the tables hold", kSlotCountAt, 2, 4},
        {"one slot more than the tables hold", kSlotCountAt, 4, 4},
        {"2^31 - 1 slots, past the cursor's last", kSlotCountAt, 0x7fffffff, 4},
        {"2^32 - 1 slots", kSlotCountAt, 0xffffffff, 4},
        {"ticket digests of 31 bytes", kEntrySizesAt, 31, 4},
        {"ID-card digests of 33 bytes", kEntrySizesAt + 8, 33, 4},
        {"names no longer than nonce and tag", kEntrySizesAt + 4, 40, 4},
        {"scores of 2^32 - 1 bytes", kEntrySizesAt + 12, 0xffffffff, 4},
        {"a title of 2^32 - 1 units", kTitleAt, 0xffffffff, 4},
        {"a title of 2^31 units, twice that in bytes", kTitleAt, 0x80000000, 4},
        {"a title one unit longer", kTitleAt, 7, 4},
        {"a phone one unit shorter", kPhoneAt, 11, 4},
        {"a version running into the digest", kVersionValueAt, 15, 4},
    };
    for (const auto &f : fields)
        expect(f.what, with(f.at, f.value, f.width), PayloadStatus::Damaged);

    // Products and sums near 2^64: 2^31 - 2 slots of 2^32 - 1 bytes each.
    Bytes huge = kKnown;
    store(huge, kSlotCountAt, 0x7ffffffe, 4);
    store(huge, kEntrySizesAt + 4, 0xffffffff, 4);
    store(huge, kEntrySizesAt + 12, 0xffffffff, 4);
    redigest(huge);
    expect("tables of nearly 2^63 bytes each", huge, PayloadStatus::Damaged);

    Bytes extra = kKnown;
    extra.insert(extra.end() - std::ptrdiff_t(kPayloadDigestBytes), 0);
    store(extra, kTotalSizeAt, extra.size(), 8);
    redigest(extra);
    expect("a byte between the values and the digest", extra, PayloadStatus::Damaged);

    // The total size itself, with no digest that could fit.
    Bytes b = kKnown;
    store(b, kTotalSizeAt, ~std::uint64_t(0), 8);
    expect("total size 2^64 - 1", b, PayloadStatus::Truncated);
    store(b, kTotalSizeAt, kFrameBytes + kPayloadDigestBytes - 1, 8);
    expect("total size smaller than frame and digest", b, PayloadStatus::Damaged);
    store(b, kTotalSizeAt, 0, 8);
    expect("total size 0", b, PayloadStatus::Damaged);
    // A payload whose digest is right but whose frame is all there is.
    Bytes frameOnly(kKnown.begin(), kKnown.begin() + std::ptrdiff_t(kFrameBytes));
    frameOnly.resize(kFrameBytes + kPayloadDigestBytes);
    store(frameOnly, kTotalSizeAt, frameOnly.size(), 8);
    redigest(frameOnly);
    expect("a frame and a digest and nothing between", frameOnly, PayloadStatus::Damaged);
}

// A refusal after a good read leaves nothing of it behind.
void refusalClearsTheResult()
{
    Payload p;
    const Bytes cut(kKnown.begin(), kKnown.end() - 1);
    ++g_cases;
    if (readPayload(kKnown, p) != PayloadStatus::Ok ||
        readPayload(cut, p) != PayloadStatus::Truncated || p.roster.slotCount != 0 ||
        !p.appTitle.empty() || p.roster.columns[1].data != nullptr) {
        std::printf("FAIL a refused read after a good one left the good one's values\n");
        ++g_failures;
    }
}

} // namespace

int main()
{
    if (sodium_init() < 0) {
        std::printf("FAIL: libsodium could not be initialised\n");
        return 1;
    }
    nothingThere();
    intact();
    cuts();
    flippedBits();
    versions();
    sizesThatDisagree();
    refusalClearsTheResult();
    std::printf("%s: %d payloads read, %d refused otherwise than expected\n",
                g_failures ? "FAIL" : "PASS", g_cases, g_failures);
    return g_failures ? 1 : 0;
}
