// Sealing and lookup costs, each against the one Argon2id it is built on.
#include "roster/core/BuiltInRoster.h"
#include "roster/intake/RosterIntake.h"
#include "roster/core/ScoreLookup.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace roster;

namespace {

template <typename F> double medianSeconds(int runs, F &&f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main()
{
    const SealedRoster &r = builtInRoster();
    QFile csv(QStringLiteral(SQ_BUILTIN_CSV));
    if (!csv.open(QIODevice::ReadOnly))
        return 1;
    const std::vector<RosterRecord> records = checkRoster(csv.readAll()).records;
    if (records.empty())
        return 1;

    const double argon =
        medianSeconds(5, [&] { PairKey::derive(r.kdf, utf16(records[0].idCard), utf16(records[0].ticket)); });
    std::printf("one Argon2id (opslimit %llu, %llu MiB): %.1f ms\n",
                static_cast<unsigned long long>(r.kdf.opslimit),
                static_cast<unsigned long long>(r.kdf.memlimitBytes >> 20), argon * 1e3);

    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<RosterRecord> part(
        records.begin(),
        records.begin() + std::min<std::size_t>(records.size(), std::size_t(cores) * 8));
    SealOptions o;
    o.opslimit = r.kdf.opslimit;
    o.memlimitBytes = r.kdf.memlimitBytes;
    o.seed = "bench";
    const double sealing = medianSeconds(1, [&] { sealRoster(part, o); });
    const double ideal = double(part.size()) * argon / cores;
    std::printf("sealing %zu records on %d cores: %.2f s, ideal %.2f s, ratio %.2f\n", part.size(),
                cores, sealing, ideal, sealing / ideal);
    std::printf("  whole roster of %d records, estimated: %.1f s\n", r.recordCount,
                sealing * r.recordCount / double(part.size()));

    const testsupport::FilledTables filled(r);
    const RosterTables tables = filled.refs();

    qint16 cursor = 0;
    const RosterRecord &last = records.back();
    const double lookupLast =
        medianSeconds(5, [&] { lookup(r, tables, utf16(last.idCard), utf16(last.ticket), cursor); });
    const double lookupMiss =
        medianSeconds(5, [&] { lookup(r, tables, utf16(last.idCard), utf16(records[0].ticket), cursor); });
    std::printf("lookup of the last record: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupLast * 1e3, lookupLast / argon);
    std::printf("lookup that finds nothing: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupMiss * 1e3, lookupMiss / argon);

    const PairKey key = PairKey::derive(r.kdf, utf16(last.idCard), utf16(records[0].ticket));
    const double scanOnly = medianSeconds(21, [&] { scan(key, tables, r.recordCount, cursor); });
    std::printf("scan of %d records alone: %.3f ms (%.2f us per record)\n", r.recordCount,
                scanOnly * 1e3, scanOnly * 1e6 / r.recordCount);
    return 0;
}
