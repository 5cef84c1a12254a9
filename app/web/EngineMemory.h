// The memory the page's worker reserves for the engine, as one
// WebAssembly.Memory of 64 KiB pages, before it starts it: the engine is
// built once for every roster, so what it needs follows from the payload it
// is given (its key-derivation strength and its size), not from the build.
// The stamp writes the page count beside the payload; the worker reserves
// exactly that, so that a browser that cannot lend it is known at once.
#pragma once

#include "roster/core/SealedRoster.h"

#include <cstddef>
#include <cstdint>

namespace web {

inline constexpr std::uint64_t kMemoryPageBytes = 65536;

// Beside the key derivation, the payload and the tables: the stack, the
// engine's static data, libsodium's guarded buffers (the typed numbers, the
// pair key, the answer) and the heap's own bookkeeping.
inline constexpr std::uint64_t kEngineMarginBytes = std::uint64_t(16) << 20;

// What browsers lend a page at most (wasm32 addresses 4 GiB, they lend no
// more than half of it): the engine is linked with this maximum, and a
// payload that would need more is refused. app/web/CMakeLists.txt gives it.
inline constexpr std::uint64_t kMostMemoryBytes = std::uint64_t(SQ_WEB_MOST_MEMORY_MIB) << 20;

// The four tables' slots: each a pointer and a length, 8 bytes in wasm32,
// counted as on a 64-bit host so that the figure stays above the engine's.
inline constexpr std::uint64_t kTableBytesPerSlot = std::uint64_t(roster::kColumnCount) * 16;

// Bytes of memory the engine needs for `roster`, read in place from a
// payload of `payloadBytes` bytes that the engine holds in its own heap.
constexpr std::uint64_t memoryBytes(const roster::SealedRoster &roster, std::size_t payloadBytes)
{
    // Slots 0 and slotCount + 1 stay empty but are there.
    const std::uint64_t slots = std::uint64_t(roster.slotCount) + 2;
    return kEngineMarginBytes + roster.kdf.memlimitBytes + std::uint64_t(payloadBytes) +
           slots * kTableBytesPerSlot;
}

// Whole pages for that many bytes.
constexpr std::uint64_t memoryPages(std::uint64_t bytes)
{
    return (bytes + kMemoryPageBytes - 1) / kMemoryPageBytes;
}

// The engine with no roster, which only says that the page has lost its
// payload: the page count of a page not yet stamped.
inline constexpr std::uint64_t kBarePages = memoryPages(kEngineMarginBytes);

} // namespace web
