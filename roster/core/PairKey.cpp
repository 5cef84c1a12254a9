#include "roster/core/PairKey.h"

#include <sodium.h>

#include <algorithm>

namespace roster {

namespace {

// crypto_kdf contexts: exactly eight bytes each, one per use of the pair key.
constexpr char kCtxDigest[kColumnCount][crypto_kdf_CONTEXTBYTES + 1] = {"SQtk-dgt", "", "SQid-dgt",
                                                                        ""};
constexpr char kCtxKey[kColumnCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-key", "",
                                                                     "SQcj-key"};
constexpr char kCtxNonce[kColumnCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-nnc", "",
                                                                       "SQcj-nnc"};

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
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

bool deriveSubkey(Subkey &out, const SecureBuffer &key, int slot, const char *ctx)
{
    return crypto_kdf_derive_from_key(out.bytes, sizeof out.bytes, std::uint64_t(slot), ctx,
                                      key.data()) == 0;
}

// Binds a ciphertext to its table and slot.
std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 2> associatedData(Column c, int slot)
{
    std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 2> ad{};
    std::copy_n(kCtxKey[index(c)], crypto_kdf_CONTEXTBYTES, ad.begin());
    ad[crypto_kdf_CONTEXTBYTES] = static_cast<unsigned char>(slot & 0xff);
    ad[crypto_kdf_CONTEXTBYTES + 1] = static_cast<unsigned char>((slot >> 8) & 0xff);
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
    if (password.isNull() || key.m_key.isNull())
        return key;
    putLengthPrefixed(putLengthPrefixed(password.data(), idCard), ticket);
    const int rc = crypto_pwhash(key.m_key.data(), key.m_key.size(),
                                 reinterpret_cast<const char *>(password.data()), password.size(),
                                 kdf.salt.data(), kdf.opslimit, std::size_t(kdf.memlimitBytes),
                                 crypto_pwhash_ALG_ARGON2ID13);
    key.m_valid = rc == 0;
    return key;
}

std::vector<unsigned char> PairKey::digest(Column column, int slot) const
{
    if (!isValid() || !isNumberColumn(column))
        return {};
    Subkey d;
    if (!deriveSubkey(d, m_key, slot, kCtxDigest[index(column)]))
        return {};
    return {d.bytes, d.bytes + kDigestBytes};
}

bool PairKey::matches(Column column, int slot, std::span<const unsigned char> stored) const
{
    if (!isValid() || !isNumberColumn(column) || stored.size() != std::size_t(kDigestBytes))
        return false;
    Subkey d;
    if (!deriveSubkey(d, m_key, slot, kCtxDigest[index(column)]))
        return false;
    return sodium_memcmp(d.bytes, stored.data(), kDigestBytes) == 0;
}

unsigned char *PairKey::putLengthPrefixed(unsigned char *out, std::u16string_view text)
{
    return putUnits(putLength(out, text), text);
}

std::size_t PairKey::sealedSize(std::size_t paddedSize)
{
    return kNonceBytes + paddedSize + kTagBytes;
}

std::vector<unsigned char> PairKey::seal(Column column, int slot, std::u16string_view text,
                                         std::size_t paddedSize) const
{
    const std::size_t size = plainSize(text);
    if (!isValid() || isNumberColumn(column) || size >= paddedSize)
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
    if (!deriveSubkey(encKey, m_key, slot, kCtxKey[index(column)]) ||
        !deriveSubkey(nonceKey, m_key, slot, kCtxNonce[index(column)]))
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

std::optional<SecureText> PairKey::open(Column column, int slot,
                                        std::span<const unsigned char> sealed) const
{
    if (!isValid() || isNumberColumn(column) || sealed.size() <= kNonceBytes + kTagBytes)
        return std::nullopt;
    Subkey encKey;
    if (!deriveSubkey(encKey, m_key, slot, kCtxKey[index(column)]))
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
