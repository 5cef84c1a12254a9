// Sealing and lookup costs, each against the one Argon2id it is built on.
#include "bench/ReleaseRoster.h"
#include "roster/core/ScoreLookup.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/Workers.h"
#include "tests/support/Tables.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <string>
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

// What each strength costs a candidate (one lookup) and the office (sealing
// and proving the roster on two cores), measured here.
void printStrengths(int recordCount)
{
    std::printf("strengths: passes x MiB: one Argon2id, two at once on 2 cores -> roster of %d on "
                "2 cores\n",
                recordCount);
    const std::pair<unsigned, unsigned> strengths[] = {{3, 64},  {1, 128}, {2, 128},
                                                       {1, 192}, {1, 256}, {1, 512}};
    for (const auto &[ops, mib] : strengths) {
        KdfParams kdf;
        kdf.opslimit = ops;
        kdf.memlimitBytes = std::uint64_t(mib) << 20;
        const double one = medianSeconds(3, [&] { PairKey::derive(kdf, u"1", u"2"); });
        const double pair = medianSeconds(1, [&] {
            std::thread other([&] { PairKey::derive(kdf, u"3", u"4"); });
            PairKey::derive(kdf, u"5", u"6");
            other.join();
        });
        std::printf("  %u x %4u MiB: %6.1f ms, %6.1f ms -> %5.0f s\n", ops, mib, one * 1e3,
                    pair * 1e3, pair * recordCount / 2);
    }
}

} // namespace

// --argon2id-only: the first figure alone, for a bench that compares it with
// another program's at the same moment.
int main(int argc, char **argv)
{
    const bool argon2idOnly = argc > 1 && std::string(argv[1]) == "--argon2id-only";
    const auto release = bench::loadRelease("bench_roster");
    if (!release)
        return 1;
    const SealedRoster &r = release->payload.roster;
    const std::vector<RosterRecord> &records = release->records;

    const double argon = medianSeconds(
        5, [&] { PairKey::derive(r.kdf, utf16(records[0].idCard), utf16(records[0].ticket)); });
    std::printf("one Argon2id (opslimit %llu, %llu MiB): %.1f ms\n",
                static_cast<unsigned long long>(r.kdf.opslimit),
                static_cast<unsigned long long>(r.kdf.memlimitBytes >> 20), argon * 1e3);
    if (argon2idOnly)
        return 0;

    const int cores = usableCores();
    const std::vector<RosterRecord> part(
        records.begin(),
        records.begin() + std::min<std::size_t>(records.size(), std::size_t(cores) * 20));
    SealOptions o;
    o.opslimit = r.kdf.opslimit;
    o.memlimitBytes = r.kdf.memlimitBytes;
    o.seed = "bench";
    SealedImage image;
    const double sealing = medianSeconds(1, [&] { image = sealRoster(part, o); });
    const double ideal = double(part.size()) * argon / cores;
    std::printf("sealing %zu records on %d cores: %.2f s, ideal %.2f s, ratio %.2f\n", part.size(),
                cores, sealing, ideal, sealing / ideal);
    std::printf("  whole roster of %zu records, estimated: %.1f s\n", records.size(),
                sealing * double(records.size()) / double(part.size()));
    const ProofResult proof = proveRoster(image.view(), part);
    std::printf(
        "proof of the same %zu records (%zu lookups): %.2f s, %.2f x sealing (goal <= 1.2)%s\n",
        part.size(), proof.lookups, proof.seconds, proof.seconds / sealing,
        proof.failures.empty() ? "" : " FAILED");

    const testsupport::FilledTables filled(r);
    const RosterTables tables = filled.refs();

    const RosterRecord &last = records.back();
    const double lookupLast =
        medianSeconds(5, [&] { lookup(r, tables, utf16(last.idCard), utf16(last.ticket)); });
    const double lookupMiss =
        medianSeconds(5, [&] { lookup(r, tables, utf16(last.idCard), utf16(records[0].ticket)); });
    std::printf("lookup of the last record: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupLast * 1e3, lookupLast / argon);
    std::printf("lookup that finds nothing: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupMiss * 1e3, lookupMiss / argon);

    const PairKey key = PairKey::derive(r.kdf, utf16(last.idCard), utf16(records[0].ticket));
    const double scanOnly = medianSeconds(21, [&] { scan(key, tables, r.slotCount); });
    std::printf("scan of %d slots alone: %.3f ms (%.2f us per slot)\n", r.slotCount, scanOnly * 1e3,
                scanOnly * 1e6 / r.slotCount);

    printStrengths(int(records.size()));
    return 0;
}
