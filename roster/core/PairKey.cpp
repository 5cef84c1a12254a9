#include "roster/core/PairKey.h"

#include <sodium.h>

#include <vector>

namespace roster {

namespace {

// crypto_kdf contexts: exactly eight bytes each, one per use of the pair key.
constexpr char kCtxDigest[kFieldCount][crypto_kdf_CONTEXTBYTES + 1] = {"SQtk-dgt", "", "SQid-dgt",
                                                                       ""};
constexpr char kCtxKey[kFieldCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-key", "", "SQcj-key"};
constexpr char kCtxNonce[kFieldCount][crypto_kdf_CONTEXTBYTES + 1] = {"", "SQxm-nnc", "",
                                                                      "SQcj-nnc"};

constexpr int kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool isNumberField(Field f)
{
    return f == Field::Zhunkaozhenghao || f == Field::Shenfenzhenghao;
}

struct Wiped
{
    std::array<unsigned char, 32> bytes{};
    ~Wiped() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool deriveSubkey(Wiped &out, const std::array<unsigned char, kKeyBytes> &key, int record,
                  const char *ctx)
{
    return crypto_kdf_derive_from_key(out.bytes.data(), out.bytes.size(), quint64(record), ctx,
                                      key.data()) == 0;
}

// Binds a ciphertext to its table and slot.
std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 2> associatedData(Field f, int record)
{
    std::array<unsigned char, crypto_kdf_CONTEXTBYTES + 2> ad{};
    std::copy_n(kCtxKey[static_cast<int>(f)], crypto_kdf_CONTEXTBYTES, ad.begin());
    ad[crypto_kdf_CONTEXTBYTES] = static_cast<unsigned char>(record & 0xff);
    ad[crypto_kdf_CONTEXTBYTES + 1] = static_cast<unsigned char>((record >> 8) & 0xff);
    return ad;
}

void appendText(std::vector<unsigned char> &buf, QStringView text)
{
    const auto n = static_cast<quint32>(text.size());
    for (int i = 0; i < 4; ++i)
        buf.push_back(static_cast<unsigned char>((n >> (8 * i)) & 0xff));
    for (QChar c : text) {
        buf.push_back(static_cast<unsigned char>(c.unicode() & 0xff));
        buf.push_back(static_cast<unsigned char>(c.unicode() >> 8));
    }
}

} // namespace

bool initCrypto()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

PairKey PairKey::derive(const KdfParams &kdf, QStringView idCard, QStringView ticket)
{
    PairKey key;
    if (!initCrypto())
        return key;
    std::vector<unsigned char> password;
    password.reserve(8 + 2 * std::size_t(idCard.size() + ticket.size()));
    appendText(password, idCard);
    appendText(password, ticket);
    const int rc = crypto_pwhash(key.m_key.data(), key.m_key.size(),
                                 reinterpret_cast<const char *>(password.data()), password.size(),
                                 kdf.salt.data(), kdf.opslimit, std::size_t(kdf.memlimitBytes),
                                 crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(password.data(), password.size());
    key.m_valid = rc == 0;
    return key;
}

PairKey::PairKey(PairKey &&other) noexcept
    : m_key(other.m_key)
    , m_valid(other.m_valid)
{
    sodium_memzero(other.m_key.data(), other.m_key.size());
    other.m_valid = false;
}

PairKey &PairKey::operator=(PairKey &&other) noexcept
{
    if (this != &other) {
        m_key = other.m_key;
        m_valid = other.m_valid;
        sodium_memzero(other.m_key.data(), other.m_key.size());
        other.m_valid = false;
    }
    return *this;
}

PairKey::~PairKey()
{
    sodium_memzero(m_key.data(), m_key.size());
}

QByteArray PairKey::digest(Field field, int record) const
{
    if (!m_valid || !isNumberField(field))
        return {};
    Wiped d;
    if (!deriveSubkey(d, m_key, record, kCtxDigest[static_cast<int>(field)]))
        return {};
    return QByteArray(reinterpret_cast<const char *>(d.bytes.data()), kDigestBytes);
}

bool PairKey::matches(Field field, int record, QByteArrayView stored) const
{
    if (!m_valid || !isNumberField(field) || stored.size() != kDigestBytes)
        return false;
    Wiped d;
    if (!deriveSubkey(d, m_key, record, kCtxDigest[static_cast<int>(field)]))
        return false;
    return sodium_memcmp(d.bytes.data(), stored.data(), kDigestBytes) == 0;
}

int PairKey::sealedSize(int paddedSize)
{
    return kNonceBytes + paddedSize + kTagBytes;
}

QByteArray PairKey::seal(Field field, int record, const QString &text, int paddedSize) const
{
    if (!m_valid || isNumberField(field) || paddedSize <= 0)
        return {};
    const QByteArray utf8 = text.toUtf8();
    std::vector<unsigned char> padded(std::size_t(paddedSize), 0);
    std::copy(utf8.begin(), utf8.end(), padded.begin());
    std::size_t paddedLen = 0;
    if (utf8.size() >= paddedSize ||
        sodium_pad(&paddedLen, padded.data(), std::size_t(utf8.size()), std::size_t(paddedSize),
                   padded.size()) != 0 ||
        paddedLen != std::size_t(paddedSize))
        return {};

    Wiped encKey, nonceKey;
    if (!deriveSubkey(encKey, m_key, record, kCtxKey[static_cast<int>(field)]) ||
        !deriveSubkey(nonceKey, m_key, record, kCtxNonce[static_cast<int>(field)]))
        return {};

    QByteArray out(sealedSize(paddedSize), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    crypto_generichash(nonce, kNonceBytes, padded.data(), padded.size(), nonceKey.bytes.data(),
                       nonceKey.bytes.size());
    const auto ad = associatedData(field, record);
    unsigned long long ctLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &ctLen, padded.data(),
                                               padded.size(), ad.data(), ad.size(), nullptr, nonce,
                                               encKey.bytes.data());
    sodium_memzero(padded.data(), padded.size());
    return out;
}

std::optional<QString> PairKey::open(Field field, int record, QByteArrayView sealed) const
{
    if (!m_valid || isNumberField(field) || sealed.size() <= kNonceBytes + kTagBytes)
        return std::nullopt;
    Wiped encKey;
    if (!deriveSubkey(encKey, m_key, record, kCtxKey[static_cast<int>(field)]))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.data());
    const std::size_t ctLen = std::size_t(sealed.size() - kNonceBytes);
    std::vector<unsigned char> plain(ctLen - kTagBytes);
    unsigned long long plainLen = 0;
    const auto ad = associatedData(field, record);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLen, nullptr,
                                                   nonce + kNonceBytes, ctLen, ad.data(), ad.size(),
                                                   nonce, encKey.bytes.data()) != 0)
        return std::nullopt;
    std::size_t unpadded = 0;
    std::optional<QString> text;
    if (sodium_unpad(&unpadded, plain.data(), std::size_t(plainLen), plain.size()) == 0)
        text = QString::fromUtf8(reinterpret_cast<const char *>(plain.data()), qsizetype(unpadded));
    sodium_memzero(plain.data(), plain.size());
    return text;
}

} // namespace roster
