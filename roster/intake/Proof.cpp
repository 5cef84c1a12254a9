#include "roster/intake/Proof.h"

#include "roster/core/ScoreLookup.h"
#include "roster/core/Table.h"
#include "roster/intake/Masking.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/Workers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace roster {

namespace {

// One lookup to make and what it must give.
struct Probe
{
    std::size_t record = 0;
    std::size_t other = 0; // for a crossed pair: the record whose number is borrowed
    enum Kind { Own, IdWithOtherTicket, TicketWithOtherId } kind = Own;
};

} // namespace

ProofResult proveRoster(const SealedRoster &sealed, const std::vector<RosterRecord> &records,
                        int jobs, const Progress &progress)
{
    QElapsedTimer timer;
    timer.start();
    ProofResult result;
    result.records = records.size();
    const FilledTables tables(sealed);

    // A pair held twice (test fixtures only) answers with its first record.
    QHash<QPair<QString, QString>, std::size_t> firstOf;
    for (std::size_t i = records.size(); i-- > 0;)
        firstOf[{records[i].idCard, records[i].ticket}] = i;

    std::vector<Probe> probes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        probes.push_back({i, i, Probe::Own});
        if (i % kCrossEvery != 0 || records.size() < 2)
            continue;
        // The next record with another ID and another ticket lends its numbers.
        for (std::size_t k = 1; k < records.size(); ++k) {
            const std::size_t j = (i + k) % records.size();
            if (records[j].idCard != records[i].idCard && records[j].ticket != records[i].ticket) {
                probes.push_back({i, j, Probe::IdWithOtherTicket});
                probes.push_back({i, j, Probe::TicketWithOtherId});
                break;
            }
        }
    }
    result.lookups = probes.size();

    std::mutex lock;
    const auto check = [&](std::size_t p) {
        const Probe &probe = probes[p];
        const RosterRecord &r = records[probe.record];
        const RosterRecord &o = records[probe.other];
        const QString &id = probe.kind == Probe::TicketWithOtherId ? o.idCard : r.idCard;
        const QString &ticket = probe.kind == Probe::IdWithOtherTicket ? o.ticket : r.ticket;
        const LookupAnswer a = lookup(sealed, tables.refs(), utf16(id), utf16(ticket));
        QString what;
        if (a.status == LookupStatus::Failed) {
            what = QStringLiteral("查询时内存不足，无法核对");
        } else if (probe.kind == Probe::Own) {
            const RosterRecord &expected = records[firstOf.value({r.idCard, r.ticket})];
            if (a.status != LookupStatus::Found)
                what = QStringLiteral("用本行的身份证号和准考证号查不到");
            else if (a.name.view() != utf16(expected.name))
                what = QStringLiteral("查到的姓名与名单不符");
            else if (a.score.view() != utf16(expected.score))
                what = QStringLiteral("查到的成绩与名单不符");
        } else if (a.status != LookupStatus::NotFound) {
            what = probe.kind == Probe::IdWithOtherTicket
                       ? QStringLiteral("本行的身份证号配上第 %1 行的准考证号也能查到").arg(o.line)
                       : QStringLiteral("本行的准考证号配上第 %1 行的身份证号也能查到").arg(o.line);
        }
        if (!what.isEmpty()) {
            const std::lock_guard<std::mutex> guard(lock);
            result.failures.push_back({probe.record, what});
        }
    };
    forEachOnWorkers(probes.size(), jobs, check, nullptr, progress);

    std::sort(result.failures.begin(), result.failures.end(),
              [](const ProofFailure &a, const ProofFailure &b) { return a.record < b.record; });
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

QStringList proofReport(const QString &fileName, const std::vector<RosterRecord> &records,
                        const ProofResult &result)
{
    QStringList lines;
    const auto seconds = qlonglong(std::llround(result.seconds));
    if (result.failures.empty()) {
        lines << QStringLiteral("核对完毕：%1 名考生全部查询正确（用时 %2 秒）")
                     .arg(result.records)
                     .arg(seconds);
        return lines;
    }
    for (const ProofFailure &f : result.failures) {
        const RosterRecord &r = records[f.record];
        lines << QStringLiteral("%1:%2: 错误: 身份证号 %3：%4")
                     .arg(fileName, QString::number(r.line), maskIdCard(r.idCard), f.what);
    }
    lines << QStringLiteral("核对未通过：%1 名考生中有 %2 处查询不正确（用时 %3 秒）；"
                            "程序没有生成，请把以上内容交给技术人员")
                 .arg(result.records)
                 .arg(result.failures.size())
                 .arg(seconds);
    return lines;
}

} // namespace roster
