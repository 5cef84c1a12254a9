// Writes the payload fuzzer's seed corpus into a folder: the known payload
// of the sealed format's tests (three slots, the test strength), the same
// with its title and phone set to a record's two numbers so that the
// fuzzer's lookup finds it, and damaged ones: zeros, cuts, a flipped bit,
// an unknown version, sizes that overflow.
//   payload_seeds DIR
#include "roster/core/Payload.h"
#include "roster/intake/PayloadWriter.h"
#include "tests/roster/KnownPayload.h"

#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace roster;
using Bytes = std::vector<unsigned char>;

namespace {

void store(Bytes &b, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

void redigest(Bytes &b)
{
    const std::size_t end = b.size() - payload::kPayloadDigestBytes;
    crypto_generichash(b.data() + end, payload::kPayloadDigestBytes, b.data(), end, nullptr, 0);
}

bool write(const std::string &dir, const char *name, const Bytes &b)
{
    const std::string path = dir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    if (f)
        std::fclose(f);
    if (!ok)
        std::fprintf(stderr, "payload_seeds: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || sodium_init() < 0)
        return 2;
    const std::string dir = argv[1];
    const Bytes known = known::unhex(known::kPayload);

    // Read back and written again with a record's numbers as the values.
    Payload p;
    if (readPayload(known, p) != PayloadStatus::Ok)
        return 1;
    SealedImage image;
    image.slotCount = p.roster.slotCount;
    image.kdf = p.roster.kdf;
    for (std::size_t c = 0; c < p.roster.columns.size(); ++c) {
        const SealedColumn &col = p.roster.columns[c];
        image.entrySizes[c] = col.entrySize;
        image.columns[c].assign(col.data, col.data + std::size_t(image.slotCount) * col.entrySize);
    }
    const known::Record &first = known::kRecords[0];
    const Bytes lookup =
        payloadBytes(image, {std::u16string(first.idCard), std::u16string(first.ticket), u"1.0.0"});

    Bytes padded = known;
    padded.resize(known.size() + 64, 0);
    Bytes flipped = known;
    flipped[payload::kHeaderBytes + 100] ^= 0x10;
    Bytes version2 = known;
    store(version2, payload::kVersionAt, 2, 4);
    redigest(version2);
    Bytes overflow = known;
    store(overflow, payload::kSlotCountAt, 0x7ffffffe, 4);
    store(overflow, payload::kEntrySizesAt + 4, 0xffffffff, 4);
    redigest(overflow);
    Bytes longTitle = known;
    store(longTitle, payload::kHeaderBytes + 3 * (32 + 72 + 32 + 56), 0x80000000, 4);
    redigest(longTitle);

    const bool ok =
        write(dir, "known.payload", known) && write(dir, "lookup.payload", lookup) &&
        write(dir, "padded.payload", padded) && write(dir, "zeros.payload", Bytes(256, 0)) &&
        write(dir, "cut-header.payload", Bytes(known.begin(), known.begin() + 40)) &&
        write(dir, "cut-tables.payload", Bytes(known.begin(), known.begin() + 300)) &&
        write(dir, "cut-digest.payload", Bytes(known.begin(), known.end() - 1)) &&
        write(dir, "flipped.payload", flipped) && write(dir, "version-2.payload", version2) &&
        write(dir, "slots-overflow.payload", overflow) &&
        write(dir, "title-overflow.payload", longTitle);
    return ok ? 0 : 1;
}
