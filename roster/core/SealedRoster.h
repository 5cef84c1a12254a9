// The sealed roster as compiled into the program. rostergen turns the office's
// CSV into four columns of fixed-size entries, one per slot (each record in a
// slot drawn at random, random bytes in the slots no record took), plus the
// salt and strength of the key derivation; the generated source defines one
// SealedRoster and a function returning it. Form1's fill points slot n of each
// table at entry n of the matching column; PairKey reads and checks them.
//
// What an entry holds: for the two number columns a keyed digest of the pair
// key, for name and score an authenticated ciphertext under a key derived
// from the pair key. None of it reveals a value without both numbers.
//
// Plain data, C++ standard library only: the generated source includes this
// header and nothing else.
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

// Form1's record cursor is a 16-bit signed number and must reach one past
// the last slot, so the tables can have at most this many slots. The sealer
// pads to whole blocks of slots and says how many records that leaves.
inline constexpr int kMaxSlots = 32766;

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
    int slotCount = 0;
    KdfParams kdf;
    std::array<SealedColumn, kColumnCount> columns{};

    // Slot n's entry of a column, n from 1 to slotCount.
    std::span<const unsigned char> entry(Column column, int slot) const
    {
        const SealedColumn &c = columns[static_cast<std::size_t>(column)];
        return {c.data + std::size_t(slot - 1) * c.entrySize, c.entrySize};
    }
};

} // namespace roster
