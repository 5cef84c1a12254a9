// The payload: everything one release carries about its roster, as one run
// of bytes that the release step stamps into copies of the stock programs.
// A header (magic, format version, sizes, slot count, key-derivation
// strength, salt, the entry size of each table), the four sealed tables,
// the build values as UTF-16LE, and a BLAKE2b-256 digest over all of it.
// All numbers are little-endian; README "Sealed format" has the layout.
//
// readPayload checks every size against the bytes it is given before it
// points the roster's tables into them: a damaged or hostile payload gives
// a status, never a read outside the bytes. The reader copies no table.
#pragma once

#include "roster/core/SealedRoster.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace roster {

enum class PayloadStatus { Ok, Missing, Truncated, UnknownVersion, Damaged };

struct Payload
{
    SealedRoster roster;         // its entries point into the bytes given to readPayload: no copy
    std::u16string appTitle;     // caption of the not-found message box
    std::u16string contactPhone; // end of the instructions text
    std::u16string releaseVersion;
};

// `bytes` may run on past the payload (section or segment padding): the header says its length.
// Missing: no payload at all (empty, or the stock program's unstamped placeholder: all zero bytes).
PayloadStatus readPayload(std::span<const unsigned char> bytes, Payload &out);

namespace payload {

// The layout's constants, for the writer and for tests; the reader is the
// one place that interprets them.
inline constexpr unsigned char kMagic[8] = {'S', 'Q', '-', 'P', 'A', 'Y', 'L', 'D'};
inline constexpr std::uint32_t kFormatVersion = 1;

// Every format version begins with these: magic, version (u32), header size
// (u32), total size (u64, digest included); and every version ends in the
// digest. So a reader tells a newer payload from a damaged one.
inline constexpr std::size_t kVersionAt = 8;
inline constexpr std::size_t kHeaderSizeAt = 12;
inline constexpr std::size_t kTotalSizeAt = 16;
inline constexpr std::size_t kFrameBytes = 24;

// Version 1's header after the frame.
inline constexpr std::size_t kOpslimitAt = 24;   // u64
inline constexpr std::size_t kMemlimitAt = 32;   // u64, bytes
inline constexpr std::size_t kSaltAt = 40;       // kSaltBytes
inline constexpr std::size_t kSlotCountAt = 56;  // u32
inline constexpr std::size_t kEntrySizesAt = 60; // u32 per table, in Column order
inline constexpr std::size_t kHeaderBytes = kEntrySizesAt + 4 * kColumnCount;

inline constexpr std::size_t kPayloadDigestBytes = 32; // BLAKE2b-256, unkeyed

// What a version 1 payload may declare. Both Argon2id bounds are
// libsodium's on a 64-bit system; the slot count leaves Form1's cursor room
// for one past the last slot.
inline constexpr std::uint64_t kMinOpslimit = 1;
inline constexpr std::uint64_t kMaxOpslimit = 4294967295u;
inline constexpr std::uint64_t kMinMemlimit = 8192;
inline constexpr std::uint64_t kMaxMemlimit = 4398046510080u;
inline constexpr std::uint32_t kMaxSlotCount = kMaxSlots;

} // namespace payload

} // namespace roster
