// The proof of a sealed roster against the office's file: every record looked
// up through the sealed tables, filled and scanned by the same code the
// programs run, must answer with its own name and score; the ID of a record
// with another record's ticket, and a ticket with another ID, must answer
// nothing. Runs after sealing, as part of every roster build, on the cores
// this process may use; rosterverify runs it alone on a built program.
#pragma once

#include "roster/core/SealedRoster.h"
#include "roster/intake/RosterRecord.h"
#include "roster/intake/Workers.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace roster {

struct ProofFailure
{
    std::size_t record = 0; // index in the file's records
    std::string what;       // Chinese (UTF-8), without any roster value
};

struct ProofResult
{
    std::size_t records = 0;
    std::size_t lookups = 0;
    double seconds = 0;
    std::vector<ProofFailure> failures; // in file order
    bool stopped = false;               // `cancel` was set: not every lookup was made
};

// Crossed pairs are tried for one record in kCrossEvery (both ways), so the
// proof costs about 1 + 2 / kCrossEvery key derivations per record.
inline constexpr std::size_t kCrossEvery = 20;
// The lookups the proof of `records` records makes, crossed pairs included
// (exact when each crossed record finds another with other numbers).
constexpr std::size_t proofLookups(std::size_t records)
{
    return records < 2 ? records : records + 2 * ((records + kCrossEvery - 1) / kCrossEvery);
}

// jobs 0: one worker per usable core. `progress` counts lookups, crossed
// pairs included. Once `cancel` is set no further lookup starts, and the
// result is `stopped`.
ProofResult proveRoster(const SealedRoster &sealed, const std::vector<RosterRecord> &records,
                        int jobs = 0, const Progress &progress = {},
                        const std::atomic<bool> *cancel = nullptr);

// "核对完毕：1277 名考生全部查询正确（用时 27 秒）", or the failures, one
// line each as "FILE:LINE: 错误: …", then a closing line.
std::vector<std::string> proofReport(std::string_view fileName,
                                     const std::vector<RosterRecord> &records,
                                     const ProofResult &result);

} // namespace roster
