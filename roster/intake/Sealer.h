// Build-time half of the sealing: turns checked plain records into the four
// sealed columns, one Argon2id per record, spread over worker threads.
// PayloadWriter lays them out as the payload that the release step stamps
// into the programs.
#pragma once

#include "roster/core/PairKey.h"
#include "roster/core/SealedRoster.h"
#include "roster/intake/RosterRecord.h"
#include "roster/intake/Workers.h"
#include "roster/values/BuildValues.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace roster {

struct SealOptions
{
    std::uint64_t opslimit = values::kDefaultOpslimit;
    std::uint64_t memlimitBytes = values::kDefaultMemlimitMib << 20;
    std::string seed;  // salt and everything else follow from it: same seed, same output
    int jobs = 0;      // worker threads; 0 means one per core this process may use
    Progress progress; // told of every record sealed
    // Set from another thread to stop: no record starts after it, and the
    // sealing returns an empty image with `error` kStoppedText.
    const std::atomic<bool> *cancel = nullptr;
};

// What a stopped sealing or proof says.
inline constexpr std::string_view kStoppedText = "已停止";

// Tables are padded to a multiple of this many slots, at least one block.
inline constexpr int kSlotBlock = 256;
// Every name and every score is padded to one length per roster, at least
// this many bytes.
inline constexpr std::size_t kMinPaddedText = 32;
// A slot's four entries at their smallest: two digests, a name and a score
// padded to kMinPaddedText (208 bytes).
inline constexpr std::size_t kMinSlotBytes =
    2 * kDigestBytes + 2 * PairKey::sealedSize(kMinPaddedText);

// What limits a roster: the web page carries the four tables (as base64, a
// third more) and every candidate downloads the page, on a phone, and holds
// it in memory beside the key derivation's. They may take at most 32 MiB.
inline constexpr std::size_t kMaxTableBytes = std::size_t(32) << 20;
// The most records of a roster whose slots take `slotBytes` each, in whole
// blocks of slots within kMaxTableBytes.
constexpr int maxRecordsFor(std::size_t slotBytes)
{
    return int(kMaxTableBytes / slotBytes / kSlotBlock * kSlotBlock);
}
// The most records of any roster, whose names and scores are all short:
// 630 blocks, 161,280 records. The intake stops keeping records there.
inline constexpr int kMaxRecords = maxRecordsFor(kMinSlotBytes);
// Slots for this many records.
int paddedSlotCount(int records);
// Why `records` records cannot be sealed when each slot takes `slotBytes`,
// and how many can, in Chinese.
std::string tooManyRecords(int records, std::size_t slotBytes = kMinSlotBytes);

// The weakest strength libsodium allows: for test fixtures only.
SealOptions fixtureSealOptions(std::string_view seed);

// The sealed roster as rostergen holds it before writing it out: the four
// columns own their bytes here.
class SealedImage
{
public:
    // Slots in the tables, records and padding: a multiple of kSlotBlock, so
    // the file tells the number of candidates only roughly.
    std::int32_t slotCount = 0;
    KdfParams kdf;
    std::array<std::vector<unsigned char>, kColumnCount> columns;
    std::array<std::size_t, kColumnCount> entrySizes{};
    // The slot of each record of the office's file, in file order. Never
    // written out: the order of the file is the order of rank.
    std::vector<std::int32_t> slotOf;

    // A view for the lookup; valid while this object lives.
    SealedRoster view() const;
};

// Empty `error` on success, else the reason in Chinese. Fails if the tables
// would take more than kMaxTableBytes, if a text is too long to pad, or if
// the key derivation cannot get its memory.
SealedImage sealRoster(const std::vector<RosterRecord> &records, const SealOptions &options,
                       std::string *error = nullptr);

} // namespace roster
