// Sealing and lookup costs, each against the one Argon2id it is built on:
// sealing throughput against the machine's floor, the lookup on the build's
// roster and on one of 100,000 records, and the scan per 10,000 slots.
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

std::u16string digits(int n)
{
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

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

// Argon2id per second with every core deriving at once: what the memory
// lets all cores do together, below `cores` times one core alone.
double parallelArgon2idRate(const KdfParams &kdf, int cores)
{
    constexpr int kEach = 3;
    QElapsedTimer timer;
    timer.start();
    forEachOnWorkers(std::size_t(cores * kEach), cores,
                     [&](std::size_t) { PairKey::derive(kdf, u"1", u"2"); });
    return cores * kEach / (double(timer.nsecsElapsed()) / 1e9);
}

// A lookup at 100,000 records, which a roster of that size costs the
// candidate: the records sealed at the test strength, then one of them
// sealed again in its slot at the build's strength, so that the lookup
// derives its key as a real one does and walks every slot.
void printLargeRoster(const KdfParams &kdf)
{
    std::vector<RosterRecord> records;
    for (int i = 1; i <= 100000; ++i)
        records.push_back(
            {u"3401" + digits(i), u"24" + digits(i), u"张伟", digits(i % 100), i + 1});
    SealedImage image = sealRoster(records, fixtureSealOptions("bench-large"));
    if (image.slotCount == 0)
        return;
    image.kdf.opslimit = kdf.opslimit;
    image.kdf.memlimitBytes = kdf.memlimitBytes;
    const RosterRecord &target = records.back();
    const std::int32_t slot = image.slotOf.back();
    const PairKey key = PairKey::derive(image.kdf, target.idCard, target.ticket);
    const std::vector<unsigned char> entries[kColumnCount] = {
        key.digest(Column::Zhunkaozhenghao, slot),
        key.seal(Column::Xingming, slot, target.name, image.entrySizes[1] - PairKey::sealedSize(0)),
        key.digest(Column::Shenfenzhenghao, slot),
        key.seal(Column::Chengji, slot, target.score, image.entrySizes[3] - PairKey::sealedSize(0)),
    };
    for (std::size_t c = 0; c < image.columns.size(); ++c)
        std::copy(entries[c].begin(), entries[c].end(),
                  image.columns[c].begin() +
                      std::ptrdiff_t(std::size_t(slot - 1) * image.entrySizes[c]));

    const SealedRoster r = image.view();
    const testsupport::FilledTables filled(r);
    const RosterTables tables = filled.refs();
    // Each lookup beside an Argon2id of its own, so that both sides of the
    // ratio meet the same load.
    std::int32_t found = 0;
    std::vector<double> argons, hits, misses;
    for (int i = 0; i < 7; ++i) {
        argons.push_back(medianSeconds(1, [&] { PairKey::derive(image.kdf, u"1", u"2"); }));
        hits.push_back(medianSeconds(
            1, [&] { found = lookup(r, tables, target.idCard, target.ticket).slot; }));
        misses.push_back(
            medianSeconds(1, [&] { lookup(r, tables, target.idCard, records[0].ticket); }));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double argon = median(argons);
    const double hit = median(hits);
    const double miss = median(misses);
    const double scanOnly = medianSeconds(21, [&] { scan(key, tables, r.slotCount); });
    std::printf("lookup at %d slots (100,000 records): %.1f ms, %.3f x one Argon2id (%.1f ms "
                "beside it; goal <= 1.3)%s\n",
                r.slotCount, hit * 1e3, hit / argon, argon * 1e3,
                found == slot ? "" : " FAILED: not found");
    std::printf("  that finds nothing: %.1f ms, %.3f x one Argon2id\n", miss * 1e3, miss / argon);
    std::printf("  the scan alone: %.2f ms, %.3f ms per 10,000 slots\n", scanOnly * 1e3,
                scanOnly * 1e3 * 10000 / r.slotCount);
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

    const double argon =
        medianSeconds(5, [&] { PairKey::derive(r.kdf, records[0].idCard, records[0].ticket); });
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
    // The floor: every core deriving one key after another, each as fast as
    // one core alone.
    const double perSecond = double(part.size()) / sealing;
    const double floor = cores / argon;
    const double together = parallelArgon2idRate(r.kdf, cores);
    std::printf("sealing %zu records on %d cores: %.2f s, %.1f records/s; floor %.1f/s (%.1f "
                "Argon2id/s on one core x %d), %.2f of it\n",
                part.size(), cores, sealing, perSecond, floor, 1 / argon, cores, perSecond / floor);
    std::printf("  Argon2id alone on all %d cores at once: %.1f/s; sealing %.2f of that\n", cores,
                together, perSecond / together);
    std::printf("  whole roster of %zu records, estimated: %.1f s\n", records.size(),
                double(records.size()) / perSecond);
    const ProofResult proof = proveRoster(image.view(), part);
    std::printf(
        "proof of the same %zu records (%zu lookups): %.2f s, %.2f x sealing (goal <= 1.2)%s\n",
        part.size(), proof.lookups, proof.seconds, proof.seconds / sealing,
        proof.failures.empty() ? "" : " FAILED");

    const testsupport::FilledTables filled(r);
    const RosterTables tables = filled.refs();

    const RosterRecord &last = records.back();
    const double lookupLast =
        medianSeconds(5, [&] { lookup(r, tables, last.idCard, last.ticket); });
    const double lookupMiss =
        medianSeconds(5, [&] { lookup(r, tables, last.idCard, records[0].ticket); });
    std::printf("lookup of the last record: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupLast * 1e3, lookupLast / argon);
    std::printf("lookup that finds nothing: %.1f ms, %.3f x one Argon2id (goal <= 1.05)\n",
                lookupMiss * 1e3, lookupMiss / argon);

    const PairKey key = PairKey::derive(r.kdf, last.idCard, records[0].ticket);
    const double scanOnly = medianSeconds(21, [&] { scan(key, tables, r.slotCount); });
    std::printf("scan of %d slots alone: %.3f ms (%.3f ms per 10,000 slots)\n", r.slotCount,
                scanOnly * 1e3, scanOnly * 1e3 * 10000 / r.slotCount);

    printLargeRoster(r.kdf);
    printStrengths(int(records.size()));
    return 0;
}
