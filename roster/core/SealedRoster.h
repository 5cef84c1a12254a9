// The sealed roster as the program sees it. rostergen turns the office's
// CSV into four columns of fixed-size entries, one per slot (each record in a
// slot drawn at random, random bytes in the slots no record took), plus the
// salt and strength of the key derivation; the payload carries them and
// readPayload points a SealedRoster into it. Form1's fill points slot n of
// each table at entry n of the matching column; PairKey reads and checks them.
//
// What an entry holds: for the two number columns a keyed digest of the pair
// key, for name and score an authenticated ciphertext under a key derived
// from the pair key. None of it reveals a value without both numbers.
//
// Plain data, C++ standard library only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace roster {

// The four roster tables, in the order they stand in Form1.
enum class Column : std::uint8_t {
    Zhunkaozhenghao = 0,
    Xingming = 1,
    Shenfenzhenghao = 2,
    Chengji = 3
};
inline constexpr int kColumnCount = 4;

// Slot numbers are 32-bit signed everywhere (the tables, the lookup's
// answer, Form1's record cursor, the ciphertexts' associated data), and the
// cursor must reach one past the last slot. What really limits a roster is
// far below this: the sealer's limit (roster/intake/Sealer.h).
inline constexpr std::int32_t kMaxSlots = INT32_MAX - 1;

inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;
inline constexpr int kDigestBytes = 32;

struct KdfParams
{
    std::uint64_t opslimit = 0;
    std::uint64_t memlimitBytes = 0;
    std::array<unsigned char, kSaltBytes> salt{};
};

struct SealedColumn
{
    const unsigned char *data = nullptr; // slotCount entries of entrySize bytes
    std::size_t entrySize = 0;
};

struct SealedRoster
{
    // Slots in each table, records and padding alike: nothing here tells
    // how many records there are.
    std::int32_t slotCount = 0;
    KdfParams kdf;
    std::array<SealedColumn, kColumnCount> columns{};

    // Slot n's entry of a column, n from 1 to slotCount.
    std::span<const unsigned char> entry(Column column, std::int32_t slot) const
    {
        const SealedColumn &c = columns[static_cast<std::size_t>(column)];
        return {c.data + std::size_t(slot - 1) * c.entrySize, c.entrySize};
    }
};

} // namespace roster
