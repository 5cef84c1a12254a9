/*
 * Predicts how long a release takes and follows one under way. Beforehand, one timed key
 * derivation is multiplied by the derivations the release needs. During the release, ReleaseMeter
 * lays the stages end to end on a scale whose unit is one derivation, and reads both the progress
 * and the time left from the position reached on it.
 */
#include "tools/release/Estimate.h"

#include "roster/core/PairKey.h"
#include "roster/intake/Format.h"
#include "roster/intake/Proof.h"
#include "tools/release/Texts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace roster::release {

namespace {

// Shares of the whole that are not counted record by record.
constexpr double kCheckingShare = 0.02;
constexpr double kReadingBackShare = 0.01;
constexpr double kWritingShare = 0.01;
// Before this much of a counted stage, its rate says too little.
constexpr double kEstimateAfterSeconds = 1.0;

// before() adds up weights in this order, so it has to match the order in which the stages run, or
// progress would jump backwards.
constexpr Stage kStages[] = {Stage::Checking, Stage::Sealing, Stage::ReadingBack, Stage::Proving,
                             Stage::Writing};

} // namespace

std::vector<values::Strength> offeredStrengths()
{
    std::vector<values::Strength> list = {{1, 128}, {2, 128}, {1, 256}, {2, 256}, {3, 256}};
    const values::Strength build{values::kDefaultOpslimit, values::kDefaultMemlimitMib};
    const auto same = [&build](const values::Strength &s) {
        return s.opslimit == build.opslimit && s.memlimitMib == build.memlimitMib;
    };
    // The build's own default joins the list only when it isn't there already, so it can always be
    // chosen and never appears twice.
    if (std::none_of(list.begin(), list.end(), same))
        list.push_back(build);
    // Cheapest first, by passes times memory; equal products put the smaller memory first. So 2 ×
    // 128 and 1 × 256, both 256, come in that order, before 2 × 256 at 512.
    std::sort(list.begin(), list.end(), [](const values::Strength &a, const values::Strength &b) {
        return a.opslimit * a.memlimitMib != b.opslimit * b.memlimitMib
                   ? a.opslimit * a.memlimitMib < b.opslimit * b.memlimitMib
                   : a.memlimitMib < b.memlimitMib;
    });
    return list;
}

std::string strengthLabel(const values::Strength &strength)
{
    const bool isDefault = strength.opslimit == values::kDefaultOpslimit &&
                           strength.memlimitMib == values::kDefaultMemlimitMib;
    return fill("%1 遍 × %2 MiB%3",
                {std::to_string(strength.opslimit), std::to_string(strength.memlimitMib),
                 isDefault ? "（默认）" : ""});
}

std::optional<double> timeDerivation(const values::Strength &strength)
{
    if (!initCrypto())
        return std::nullopt;
    KdfParams kdf;
    kdf.opslimit = strength.opslimit;
    // MiB to bytes: 128 becomes 134,217,728.
    kdf.memlimitBytes = strength.memlimitMib << 20;
    const auto started = std::chrono::steady_clock::now();
    const PairKey key = PairKey::derive(kdf, u"340822199001010018", u"24030100101");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A failed derivation may end early, so its time is dropped rather than reported as a very
    // fast one.
    if (!key.isValid())
        return std::nullopt;
    return seconds;
}

Estimate estimate(double derivationSeconds, std::size_t records, int cores)
{
    Estimate e;
    e.candidateSeconds = derivationSeconds;
    // Proving looks records up again, and each lookup costs a derivation like a sealed record. At
    // 0.5 s each, 1000 records and 200 lookups on 4 cores give 0.5 × 1200 / 4 = 150 s. A core
    // count of 0 is taken as 1.
    const double derivations = double(records) + double(proofLookups(records));
    e.releaseSeconds = derivationSeconds * derivations / double(std::max(1, cores));
    return e;
}

std::string estimateText(const Estimate &estimate)
{
    return fill("考生每次查询约需 %1；在这台电脑上制作约需 %2",
                {texts::durationText(estimate.candidateSeconds),
                 texts::durationText(estimate.releaseSeconds)});
}

// Each counted stage weighs at least 1, so an empty roster still leaves a total above zero to
// divide by.
ReleaseMeter::ReleaseMeter(std::size_t records)
    : m_sealing(double(std::max<std::size_t>(records, 1)))
    , m_proving(double(std::max<std::size_t>(proofLookups(records), 1)))
{}

// Equals the sum of weight() over kStages; a share added here must be added there too, or the last
// stage would not end at full scale.
double ReleaseMeter::total() const
{
    return (m_sealing + m_proving) * (1 + kCheckingShare + kReadingBackShare + kWritingShare);
}

double ReleaseMeter::weight(Stage stage) const
{
    const double counted = m_sealing + m_proving;
    switch (stage) {
    case Stage::Checking:
        return counted * kCheckingShare;
    case Stage::Sealing:
        return m_sealing;
    case Stage::ReadingBack:
        return counted * kReadingBackShare;
    case Stage::Proving:
        return m_proving;
    case Stage::Writing:
        return counted * kWritingShare;
    }
    return 0;
}

double ReleaseMeter::before(Stage stage) const
{
    double sum = 0;
    for (const Stage s : kStages) {
        if (s == stage)
            break;
        sum += weight(s);
    }
    return sum;
}

int ReleaseMeter::permille(Stage stage, std::size_t done, std::size_t total) const
{
    const double fraction = total == 0 ? 0 : std::min(1.0, double(done) / double(total));
    const double reached = before(stage) + weight(stage) * fraction;
    // The parameter hides the method total(), hence this->. With 100 records and 100 lookups the
    // whole is 208 units; Sealing at 50 of 100 stands at 4 + 50 = 54, or 54/208 of kScale, rounded
    // down.
    return std::clamp(int(std::floor(reached / this->total() * kScale)), 0, kScale);
}

std::optional<double> ReleaseMeter::remainingSeconds(Stage stage, std::size_t done,
                                                     std::size_t total, double stageSeconds) const
{
    if ((stage != Stage::Sealing && stage != Stage::Proving) || done == 0 || total == 0 ||
        stageSeconds < kEstimateAfterSeconds)
        return std::nullopt;
    // Both counted stages cost one derivation an item; the shares that are not
    // counted are as long as their part of the whole.
    const double perUnit = stageSeconds / (double(done) * weight(stage) / double(total));
    // In the same example, 50 units sealed in 25 s make 0.5 s a unit, and the 208 - 4 - 50 = 154
    // units left make 77 s. The rate is measured on the running stage, so it already reflects the
    // cores at work.
    const double left =
        this->total() - before(stage) - weight(stage) * std::min(1.0, double(done) / double(total));
    return perUnit * left;
}

} // namespace roster::release
