#include "roster/core/PairKey.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>

namespace roster {

namespace {

// crypto_kdf contexts: exactly eight bytes each, one per use of the pair key.
// The digests' stream key is subkey 0 of its context; the others are
// derived per slot, the slot number as the subkey id.
constexpr char kCtxDigests[crypto_kdf_CONTEXTBYTES + 1] = "SQdg-key";
constexpr char kCtxKey[kColumnCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-key", "",
                                                                     "SQcj-key"};
constexpr char kCtxNonce[kColumnCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-nnc", "",
                                                                       "SQcj-nnc"};

static_assert(PairKey::kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(PairKey::kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
constexpr std::size_t kSubkeyBytes = 32;

std::size_t index(Column c)
{
    return static_cast<std::size_t>(c);
}

bool isNumberColumn(Column c)
{
    return c == Column::Zhunkaozhenghao || c == Column::Shenfenzhenghao;
}

struct Subkey
{
    unsigned char bytes[kSubkeyBytes] = {};
    ~Subkey() { sodium_memzero(bytes, sizeof bytes); }
};

bool deriveSubkey(Subkey &out, const SecureBuffer &key, std::uint64_t id, const char *ctx)
{
    return crypto_kdf_derive_from_key(out.bytes, sizeof out.bytes, id, ctx, key.data()) == 0;
}

bool isSlot(std::int32_t slot)
{
    return slot >= 1 && slot <= kMaxSlots;
}

// Binds a ciphertext to its table and slot: the context, then the slot as a
// 32-bit little-endian number.
std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 4> associatedData(Column c, std::int32_t slot)
{
    std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 4> ad{};
    std::copy_n(kCtxKey[index(c)], crypto_kdf_CONTEXTBYTES, ad.begin());
    const auto n = static_cast<std::uint32_t>(slot);
    for (int i = 0; i < 4; ++i)
        ad[crypto_kdf_CONTEXTBYTES + std::size_t(i)] = static_cast<unsigned char>(n >> (8 * i));
    return ad;
}

unsigned char *putUnits(unsigned char *out, std::u16string_view text)
{
    for (char16_t u : text) {
        *out++ = static_cast<unsigned char>(u & 0xff);
        *out++ = static_cast<unsigned char>(u >> 8);
    }
    return out;
}

unsigned char *putLength(unsigned char *out, std::u16string_view text)
{
    const auto n = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        *out++ = static_cast<unsigned char>((n >> (8 * i)) & 0xff);
    return out;
}

} // namespace

bool initCrypto()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

PairKey PairKey::derive(const KdfParams &kdf, std::u16string_view idCard,
                        std::u16string_view ticket)
{
    PairKey key;
    if (!initCrypto())
        return key;
    SecureBuffer password(lengthPrefixedSize(idCard) + lengthPrefixedSize(ticket));
    key.m_key = SecureBuffer(kKeyBytes);
    // A strength this system cannot address is memory it cannot have.
    if (password.isNull() || key.m_key.isNull() || kdf.memlimitBytes > SIZE_MAX)
        return key;
    putLengthPrefixed(putLengthPrefixed(password.data(), idCard), ticket);
    const int rc = crypto_pwhash(key.m_key.data(), key.m_key.size(),
                                 reinterpret_cast<const char *>(password.data()), password.size(),
                                 kdf.salt.data(), kdf.opslimit, std::size_t(kdf.memlimitBytes),
                                 crypto_pwhash_ALG_ARGON2ID13);
    key.m_valid = rc == 0;
    return key;
}

std::size_t PairKey::digestOffset(Column column)
{
    return column == Column::Shenfenzhenghao ? kDigestBytes : 0;
}

bool PairKey::slotDigests(std::int32_t first, std::size_t count, unsigned char *out) const
{
    // Block n of the stream for slot n: ChaCha20's 32-bit block counter
    // reaches every slot.
    if (!isValid() || !isSlot(first) || count > std::size_t(kMaxSlots - first) + 1)
        return false;
    Subkey streamKey;
    if (!deriveSubkey(streamKey, m_key, 0, kCtxDigests))
        return false;
    static constexpr unsigned char kNonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
    const std::size_t size = count * kSlotDigestBytes;
    std::fill_n(out, size, 0);
    return crypto_stream_chacha20_ietf_xor_ic(out, out, size, kNonce, std::uint32_t(first),
                                              streamKey.bytes) == 0;
}

bool PairKey::sameDigest(const unsigned char *derived, std::span<const unsigned char> stored)
{
    // libsodium's constant-time compare of 32 bytes: a fraction of
    // sodium_memcmp's cost, which byte by byte would be most of the scan.
    static_assert(kDigestBytes == crypto_verify_32_BYTES);
    return stored.size() == std::size_t(kDigestBytes) &&
           crypto_verify_32(derived, stored.data()) == 0;
}

std::vector<unsigned char> PairKey::digest(Column column, std::int32_t slot) const
{
    unsigned char both[kSlotDigestBytes];
    if (!isNumberColumn(column) || !slotDigests(slot, 1, both))
        return {};
    const unsigned char *d = both + digestOffset(column);
    std::vector<unsigned char> out(d, d + kDigestBytes);
    sodium_memzero(both, sizeof both);
    return out;
}

bool PairKey::matches(Column column, std::int32_t slot, std::span<const unsigned char> stored) const
{
    unsigned char both[kSlotDigestBytes];
    if (!isNumberColumn(column) || !slotDigests(slot, 1, both))
        return false;
    const bool same = sameDigest(both + digestOffset(column), stored);
    sodium_memzero(both, sizeof both);
    return same;
}

unsigned char *PairKey::putLengthPrefixed(unsigned char *out, std::u16string_view text)
{
    return putUnits(putLength(out, text), text);
}

std::vector<unsigned char> PairKey::seal(Column column, std::int32_t slot, std::u16string_view text,
                                         std::size_t paddedSize) const
{
    const std::size_t size = plainSize(text);
    if (!isValid() || isNumberColumn(column) || !isSlot(slot) || size >= paddedSize)
        return {};
    // Only the sealer seals, from texts it holds in ordinary memory anyway:
    // the padded copy is wiped, not guarded, which spares a roster of
    // thousands as many guarded allocations.
    struct Padded
    {
        std::vector<unsigned char> bytes;
        ~Padded() { secureZero(bytes.data(), bytes.size()); }
    } padded{std::vector<unsigned char>(paddedSize, 0)};
    putUnits(padded.bytes.data(), text);
    std::size_t paddedLen = 0;
    if (sodium_pad(&paddedLen, padded.bytes.data(), size, paddedSize, paddedSize) != 0 ||
        paddedLen != paddedSize)
        return {};

    Subkey encKey, nonceKey;
    if (!deriveSubkey(encKey, m_key, std::uint64_t(slot), kCtxKey[index(column)]) ||
        !deriveSubkey(nonceKey, m_key, std::uint64_t(slot), kCtxNonce[index(column)]))
        return {};

    std::vector<unsigned char> out(sealedSize(paddedSize));
    unsigned char *nonce = out.data();
    crypto_generichash(nonce, kNonceBytes, padded.bytes.data(), paddedSize, nonceKey.bytes,
                       sizeof nonceKey.bytes);
    const auto ad = associatedData(column, slot);
    unsigned long long ctLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &ctLen, padded.bytes.data(),
                                               paddedSize, ad.data(), ad.size(), nullptr, nonce,
                                               encKey.bytes);
    return out;
}

std::optional<SecureText> PairKey::open(Column column, std::int32_t slot,
                                        std::span<const unsigned char> sealed) const
{
    if (!isValid() || isNumberColumn(column) || !isSlot(slot) ||
        sealed.size() <= kNonceBytes + kTagBytes)
        return std::nullopt;
    Subkey encKey;
    if (!deriveSubkey(encKey, m_key, std::uint64_t(slot), kCtxKey[index(column)]))
        return std::nullopt;
    const unsigned char *nonce = sealed.data();
    const std::size_t ctLen = sealed.size() - kNonceBytes;
    SecureBuffer plain(ctLen - kTagBytes);
    if (plain.isNull())
        return std::nullopt;
    unsigned long long plainLen = 0;
    const auto ad = associatedData(column, slot);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLen, nullptr,
                                                   nonce + kNonceBytes, ctLen, ad.data(), ad.size(),
                                                   nonce, encKey.bytes) != 0)
        return std::nullopt;
    std::size_t unpadded = 0;
    if (sodium_unpad(&unpadded, plain.data(), std::size_t(plainLen), plain.size()) != 0 ||
        unpadded % 2 != 0)
        return std::nullopt;
    SecureText text = SecureText::ofSize(unpadded / 2);
    if (text.isNull())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        text.data()[i] = char16_t(plain.data()[2 * i] | (plain.data()[2 * i + 1] << 8));
    return text;
}

} // namespace roster
