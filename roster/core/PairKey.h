// The key of one (ID-card number, admission-ticket number) pair. Everything
// sealed about a record is derived from it: the digests that stand in the two
// number tables and the keys of the name and score ciphertexts. A lookup
// derives it once from the two typed texts (one Argon2id), then checks record
// after record; rostergen derives it once per roster record to seal it.
//
// The pair is hashed as UTF-16 code units exactly as given, each text length-
// prefixed, so two texts give the same key only when they are equal code unit
// for code unit: no case, width or white-space folding, lone surrogates kept.
#pragma once

#include "roster/core/SealedRoster.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace roster {

// sodium_init() once per process; false if libsodium cannot run here.
bool initCrypto();

class PairKey
{
public:
    // Empty (invalid) when the derivation fails, which only happens when the
    // memory the key derivation asks for cannot be had.
    static PairKey derive(const KdfParams &kdf, QStringView idCard, QStringView ticket);

    PairKey() = default;
    PairKey(PairKey &&other) noexcept;
    PairKey &operator=(PairKey &&other) noexcept;
    PairKey(const PairKey &) = delete;
    PairKey &operator=(const PairKey &) = delete;
    ~PairKey();

    bool isValid() const { return m_valid; }

    // The digest that stands in slot `record` of the ID-card or ticket table.
    QByteArray digest(Field field, int record) const;
    // Constant-time comparison of this key's digest with a stored one.
    bool matches(Field field, int record, QByteArrayView stored) const;

    // Name or score ciphertext for slot `record`: nonce, then the text padded
    // to `paddedSize` bytes, encrypted and authenticated. The nonce is derived
    // from key, slot and text, so sealing is reproducible and never reuses a
    // nonce for a different text. Empty if the text does not fit.
    QByteArray seal(Field field, int record, const QString &text, int paddedSize) const;
    // Decrypts a sealed entry; nothing if it was not sealed under this key for
    // this slot and field.
    std::optional<QString> open(Field field, int record, QByteArrayView sealed) const;

    static int sealedSize(int paddedSize);

private:
    std::array<unsigned char, kKeyBytes> m_key{};
    bool m_valid = false;
};

} // namespace roster
