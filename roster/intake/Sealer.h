// Build-time half of the sealing: turns checked plain records into the four
// sealed columns and writes them out as C++ source for the program, one
// Argon2id per record, spread over worker threads. Sealing in memory serves
// small rosters that never reach a source file.
#pragma once

#include "roster/core/SealedRoster.h"
#include "roster/intake/RosterRecord.h"
#include "roster/intake/Workers.h"
#include "roster/values/BuildValues.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace roster {

struct SealOptions
{
    std::uint64_t opslimit = values::kDefaultOpslimit;
    std::uint64_t memlimitBytes = values::kDefaultMemlimitMib << 20;
    QByteArray seed;   // salt and everything else follow from it: same seed, same output
    int jobs = 0;      // worker threads; 0 means one per core this process may use
    Progress progress; // told of every record sealed
};

// Tables are padded to a multiple of this many slots, at least one block.
inline constexpr int kSlotBlock = 256;
// The most records whose padded slots the record cursor still reaches
// (kMaxSlots): 127 blocks, 32512 records.
inline constexpr int kMaxRecords = kMaxSlots / kSlotBlock * kSlotBlock;
// Slots for this many records.
int paddedSlotCount(int records);
// Why more than kMaxRecords records cannot be sealed, in Chinese.
QString tooManyRecords(int records);

// The weakest strength libsodium allows: for test fixtures only.
SealOptions fixtureSealOptions(const QByteArray &seed);

// The sealed roster as rostergen holds it before writing it out: the four
// columns own their bytes here.
class SealedImage
{
public:
    // Slots in the tables, records and padding: a multiple of kSlotBlock, so
    // the file tells the number of candidates only roughly.
    int slotCount = 0;
    KdfParams kdf;
    std::array<std::vector<unsigned char>, kColumnCount> columns;
    std::array<std::size_t, kColumnCount> entrySizes{};
    // The slot of each record of the office's file, in file order. Never
    // written out: the order of the file is the order of rank.
    std::vector<int> slotOf;

    // A view for the lookup; valid while this object lives.
    SealedRoster view() const;
};

// Empty `error` on success, else the reason in Chinese. Fails if the records
// need more slots than kMaxSlots, if a text is too long to pad, or if the key
// derivation cannot get its memory.
SealedImage sealRoster(const std::vector<RosterRecord> &records, const SealOptions &options,
                       QString *error = nullptr);

// C++ source defining `const roster::SealedRoster &<function>()`, where
// `function` is a qualified name such as "roster::builtInRoster". Holds only
// the salt, the strength, digests and ciphertexts.
QByteArray sealedSource(const SealedImage &image, const QString &function);

bool isQualifiedIdentifier(const QString &name);

} // namespace roster
