/*
 * Streams a sealed roster through one unkeyed BLAKE2b hash: label, slot count, derivation strength
 * and salt, then the columns in Column order. Changing that sequence changes the digest, so builds
 * being compared must share it.
 */
#include "roster/core/RosterDigest.h"

#include <sodium.h>

#include <cstdint>

namespace roster {

namespace {

// Feeds n as eight little-endian bytes whatever the host's byte order: 1280 goes in as 00 05, then
// six zero bytes.
void putNumber(crypto_generichash_state &state, std::uint64_t n)
{
    unsigned char le[8];
    for (int i = 0; i < 8; ++i)
        le[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xff);
    crypto_generichash_update(&state, le, sizeof le);
}

} // namespace

std::array<unsigned char, kRosterDigestBytes> rosterDigest(const SealedRoster &roster)
{
    static constexpr unsigned char kLabel[] = "score-query sealed roster v1";
    std::array<unsigned char, kRosterDigestBytes> out{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, out.size());
    // The minus 1 keeps the literal's terminating NUL out of the hash.
    crypto_generichash_update(&state, kLabel, sizeof kLabel - 1);
    // Every length goes in before its bytes, so no two rosters hash alike by
    // moving bytes from one column into the next.
    putNumber(state, std::uint64_t(roster.slotCount));
    putNumber(state, roster.kdf.opslimit);
    putNumber(state, roster.kdf.memlimitBytes);
    crypto_generichash_update(&state, roster.kdf.salt.data(), roster.kdf.salt.size());
    for (const SealedColumn &c : roster.columns) {
        putNumber(state, c.entrySize);
        // With no slots or a null data pointer, a column adds only its entry size.
        if (roster.slotCount > 0 && c.data)
            crypto_generichash_update(&state, c.data, std::size_t(roster.slotCount) * c.entrySize);
    }
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

std::string rosterDigestHex(const SealedRoster &roster)
{
    const auto digest = rosterDigest(roster);
    // Two digits per byte plus the NUL that sodium_bin2hex writes: 65 chars.
    char hex[2 * kRosterDigestBytes + 1];
    sodium_bin2hex(hex, sizeof hex, digest.data(), digest.size());
    return hex;
}

} // namespace roster
