// The key of one (ID-card number, admission-ticket number) pair. Everything
// sealed about a record is derived from it: the digests that stand in the two
// number tables and the keys of the name and score ciphertexts. A lookup
// derives it once from the two typed texts (one Argon2id), then checks slot
// after slot; rostergen derives it once per roster record to seal it.
//
// Both digests of slot n are ChaCha20 block n of one keystream under a
// subkey of the pair key, so a lookup makes the digests of all its slots in
// a few large stream calls rather than two hashes a slot.
//
// The pair is hashed as UTF-16 code units exactly as given, each text length-
// prefixed, so two texts give the same key only when they are equal code unit
// for code unit: no case, width or white-space folding, lone surrogates kept.
// Names and scores are sealed as UTF-16LE code units, so what opens is
// exactly what was sealed. The key and what opens live in sodium_malloc'd
// memory.
#pragma once

#include "roster/core/SealedRoster.h"
#include "roster/core/SecureBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roster {

// sodium_init() once per process; false if libsodium cannot run here.
bool initCrypto();

class PairKey
{
public:
    // Invalid when the derivation fails, which only happens when the memory
    // the key derivation asks for cannot be had.
    static PairKey derive(const KdfParams &kdf, std::u16string_view idCard,
                          std::u16string_view ticket);

    bool isValid() const { return m_valid && !m_key.isNull(); }

    // The digest that stands in `slot` of the ID-card or ticket table.
    std::vector<unsigned char> digest(Column column, std::int32_t slot) const;
    // Constant-time comparison of this key's digest with a stored one.
    bool matches(Column column, std::int32_t slot, std::span<const unsigned char> stored) const;

    // The digests of `count` slots from `first` on, kSlotDigestBytes a slot:
    // each slot's ticket digest, then its ID-card digest (digestOffset).
    // False, with nothing written, when the slots are out of range.
    static constexpr std::size_t kSlotDigestBytes = 2 * kDigestBytes;
    static std::size_t digestOffset(Column column);
    bool slotDigests(std::int32_t first, std::size_t count, unsigned char *out) const;
    // Constant-time comparison of a digest from slotDigests with a stored one.
    static bool sameDigest(const unsigned char *derived, std::span<const unsigned char> stored);

    // Name or score ciphertext for `slot`: nonce, then the text padded
    // to `paddedSize` bytes, encrypted and authenticated. The nonce is derived
    // from key, slot and text, so sealing is reproducible and never reuses a
    // nonce for a different text. Empty if the text does not fit.
    std::vector<unsigned char> seal(Column column, std::int32_t slot, std::u16string_view text,
                                    std::size_t paddedSize) const;
    // Decrypts a sealed entry; nothing if it was not sealed under this key for
    // this slot and column, or if the memory for the text cannot be had.
    std::optional<SecureText> open(Column column, std::int32_t slot,
                                   std::span<const unsigned char> sealed) const;

    // A name or score entry: the nonce, the padded text, the tag.
    static constexpr std::size_t kNonceBytes = 24;
    static constexpr std::size_t kTagBytes = 16;
    static constexpr std::size_t sealedSize(std::size_t paddedSize)
    {
        return kNonceBytes + paddedSize + kTagBytes;
    }
    // Bytes a text takes inside a ciphertext, before padding.
    static std::size_t plainSize(std::u16string_view text) { return 2 * text.size(); }
    // A text as the key derivation hashes it: its length in code units (4
    // bytes, little-endian), then its code units. Writes
    // lengthPrefixedSize(text) bytes at `out` and returns the end.
    static std::size_t lengthPrefixedSize(std::u16string_view text) { return 4 + plainSize(text); }
    static unsigned char *putLengthPrefixed(unsigned char *out, std::u16string_view text);

private:
    SecureBuffer m_key;
    bool m_valid = false;
};

} // namespace roster
