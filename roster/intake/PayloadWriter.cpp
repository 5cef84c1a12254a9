/*
 * Lays a sealed image and the build's texts out as one byte vector: a header of fixed size, the
 * columns, length-prefixed texts, then a digest over everything before it. payloadBytes first
 * turns away an image whose sizes disagree, fills the header through store at fixed offsets and
 * grows the rest behind it.
 */
#include "roster/intake/PayloadWriter.h"

#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"

#include <sodium.h>

#include <algorithm>

namespace roster {

namespace {

using namespace payload;

// Little-endian whatever the host's byte order: 0x1234 in 4 bytes is 34 12 00 00. The bytes
// written must already exist in `out`.
void store(std::vector<unsigned char> &out, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out[at + std::size_t(i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
}

void append(std::vector<unsigned char> &out, std::uint64_t value, int width)
{
    out.resize(out.size() + std::size_t(width));
    store(out, out.size() - std::size_t(width), value, width);
}

void appendText(std::vector<unsigned char> &out, const std::u16string &text)
{
    // Counts UTF-16 units, not characters or bytes: a text of two units takes 4 + 4 = 8 bytes.
    append(out, text.size(), 4);
    for (char16_t u : text)
        append(out, u, 2);
}

bool isWhole(const SealedImage &image)
{
    if (image.slotCount < 1 || std::uint32_t(image.slotCount) > kMaxSlotCount)
        return false;
    for (std::size_t c = 0; c < image.columns.size(); ++c) {
        // An entry size must also fit the 4-byte header field that will hold it.
        if (image.entrySizes[c] == 0 || image.entrySizes[c] > UINT32_MAX ||
            image.columns[c].size() != std::size_t(image.slotCount) * image.entrySizes[c])
            return false;
    }
    return true;
}

} // namespace

std::vector<unsigned char> payloadBytes(const SealedImage &image, const PayloadValues &values)
{
    // Also empty when initCrypto fails.
    if (!isWhole(image) || !initCrypto())
        return {};
    std::vector<unsigned char> out(kHeaderBytes, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    store(out, kVersionAt, kFormatVersion, 4);
    store(out, kHeaderSizeAt, kHeaderBytes, 4);
    store(out, kOpslimitAt, image.kdf.opslimit, 8);
    store(out, kMemlimitAt, image.kdf.memlimitBytes, 8);
    std::copy(image.kdf.salt.begin(), image.kdf.salt.end(), out.begin() + kSaltAt);
    store(out, kSlotCountAt, std::uint64_t(image.slotCount), 4);
    for (std::size_t c = 0; c < image.entrySizes.size(); ++c)
        store(out, kEntrySizesAt + 4 * c, image.entrySizes[c], 4);
    for (const std::vector<unsigned char> &column : image.columns)
        out.insert(out.end(), column.begin(), column.end());
    appendText(out, values.appTitle);
    appendText(out, values.contactPhone);
    appendText(out, values.releaseVersion);

    const std::size_t digestAt = out.size();
    // The total includes the digest, and must be in place before hashing because the digest covers
    // the header too.
    store(out, kTotalSizeAt, digestAt + kPayloadDigestBytes, 8);
    out.resize(digestAt + kPayloadDigestBytes);
    crypto_generichash(out.data() + digestAt, kPayloadDigestBytes, out.data(), digestAt, nullptr,
                       0);
    return out;
}

} // namespace roster
