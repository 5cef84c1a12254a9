/*
 * Looks records up in the sealed tables and compares the answers with the file they came from.
 * proveRoster fills the tables once, lists all lookups as probes, and lets workers take them by
 * index; the probes, records and tables are then only read, while failures are gathered under a
 * lock and sorted at the end. proofReport turns that result into lines for the user, with ID
 * numbers masked.
 */
#include "roster/intake/Proof.h"

#include "roster/core/ScoreLookup.h"
#include "roster/core/Table.h"
#include "roster/intake/Format.h"
#include "roster/intake/Masking.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/TextPair.h"
#include "roster/intake/Utf.h"
#include "roster/intake/Workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace roster {

namespace {

// One lookup to make and what it must give.
struct Probe
{
    // Index of the record under test; a failure is reported against this one, even when the
    // borrowed number is at fault.
    std::size_t record = 0;
    std::size_t other = 0; // for a crossed pair: the record whose number is borrowed
    enum Kind { Own, IdWithOtherTicket, TicketWithOtherId } kind = Own;
};

} // namespace

ProofResult proveRoster(const SealedRoster &sealed, const std::vector<RosterRecord> &records,
                        int jobs, const Progress &progress, const std::atomic<bool> *cancel)
{
    const auto started = std::chrono::steady_clock::now();
    ProofResult result;
    result.records = records.size();
    const FilledTables tables(sealed);

    // A pair held twice (test fixtures only) answers with its first record.
    std::unordered_map<TextPair, std::size_t, TextPairHash> firstOf;
    // Goes backwards so that the lowest index is written last and stays: if records 3 and 8 hold
    // the same pair, the entry ends as 3.
    for (std::size_t i = records.size(); i-- > 0;)
        firstOf[{records[i].idCard, records[i].ticket}] = i;

    std::vector<Probe> probes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        probes.push_back({i, i, Probe::Own});
        // Records 0, 20, 40 and so on are crossed: 21 records make 21 + 2 * 2 = 25 lookups.
        if (i % kCrossEvery != 0 || records.size() < 2)
            continue;
        // The next record with another ID and another ticket lends its numbers.
        for (std::size_t k = 1; k < records.size(); ++k) {
            // Wraps past the end, so the last record can borrow from the first. If no record
            // differs in both numbers, the search runs out and no crossed pair is added.
            const std::size_t j = (i + k) % records.size();
            if (records[j].idCard != records[i].idCard && records[j].ticket != records[i].ticket) {
                probes.push_back({i, j, Probe::IdWithOtherTicket});
                probes.push_back({i, j, Probe::TicketWithOtherId});
                break;
            }
        }
    }
    result.lookups = probes.size();

    // Guards result.failures, the one thing the workers write here.
    std::mutex lock;
    const auto check = [&](std::size_t p) {
        const Probe &probe = probes[p];
        const RosterRecord &r = records[probe.record];
        const RosterRecord &o = records[probe.other];
        const std::u16string &id = probe.kind == Probe::TicketWithOtherId ? o.idCard : r.idCard;
        const std::u16string &ticket = probe.kind == Probe::IdWithOtherTicket ? o.ticket : r.ticket;
        const LookupAnswer a = lookup(sealed, tables.refs(), id, ticket);
        std::string what;
        // Tested before the kinds, so that running out of memory is not reported as a record that
        // is missing or a crossed pair that answers.
        if (a.status == LookupStatus::Failed) {
            what = "查询时内存不足，无法核对";
        } else if (probe.kind == Probe::Own) {
            // at() finds an entry for every record, since the loop above entered each one's pair.
            const RosterRecord &expected = records[firstOf.at({r.idCard, r.ticket})];
            if (a.status != LookupStatus::Found)
                what = "用本行的身份证号和准考证号查不到";
            else if (a.name.view() != expected.name)
                what = "查到的姓名与名单不符";
            else if (a.score.view() != expected.score)
                what = "查到的成绩与名单不符";
        } else if (a.status != LookupStatus::NotFound) {
            // Names the line that lent the number; the failure itself already points at the record
            // under test.
            what = fill(probe.kind == Probe::IdWithOtherTicket
                            ? "本行的身份证号配上第 %1 行的准考证号也能查到"
                            : "本行的准考证号配上第 %1 行的身份证号也能查到",
                        {std::to_string(o.line)});
        }
        if (!what.empty()) {
            const std::lock_guard<std::mutex> guard(lock);
            result.failures.push_back({probe.record, what});
        }
    };
    forEachOnWorkers(probes.size(), jobs, check, cancel, progress);
    result.stopped = cancel && *cancel;

    // Workers finish in no fixed order, so file order is restored here.
    std::sort(result.failures.begin(), result.failures.end(),
              [](const ProofFailure &a, const ProofFailure &b) { return a.record < b.record; });
    // Includes the filling of the tables, not just the lookups.
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

std::vector<std::string> proofReport(std::string_view fileName,
                                     const std::vector<RosterRecord> &records,
                                     const ProofResult &result)
{
    std::vector<std::string> lines;
    const std::string seconds = std::to_string(std::llround(result.seconds));
    // One closing line is the whole report when nothing failed.
    if (result.failures.empty()) {
        lines.push_back(fill("核对完毕：%1 名考生全部查询正确（用时 %2 秒）",
                             {std::to_string(result.records), seconds}));
        return lines;
    }
    for (const ProofFailure &f : result.failures) {
        const RosterRecord &r = records[f.record];
        lines.push_back(
            fill("%1:%2: 错误: 身份证号 %3：%4",
                 {fileName, std::to_string(r.line), utf::toUtf8(maskIdCard(r.idCard)), f.what}));
    }
    lines.push_back(
        fill("核对未通过：%1 名考生中有 %2 处查询不正确（用时 %3 秒）；"
             "程序没有生成，请把以上内容交给技术人员",
             {std::to_string(result.records), std::to_string(result.failures.size()), seconds}));
    return lines;
}

} // namespace roster
