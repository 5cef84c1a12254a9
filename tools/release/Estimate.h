// What a strength costs, for the release window: the strengths it offers,
// one key derivation timed on this PC, the candidate's wait and the time a
// release of N records takes here; and how far a release under way has got
// (0..1000 over checking, sealing and the proof, weighted by their cost)
// with the time it still needs. Toolkit-free.
#pragma once

#include "roster/values/BuildValues.h"
#include "tools/release/Release.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace roster::release {

// The strengths offered, weakest first; the build's default among them.
std::vector<values::Strength> offeredStrengths();
// "1 遍 × 128 MiB（默认）"
std::string strengthLabel(const values::Strength &strength);

// One key derivation at `strength` on this thread, as a candidate's lookup
// makes it (memory mapped afresh): its seconds, or nothing when the memory
// could not be had.
std::optional<double> timeDerivation(const values::Strength &strength);

struct Estimate
{
    double candidateSeconds = 0; // one lookup: one key derivation
    double releaseSeconds = 0;   // sealing and the proof, on `cores` cores
};
// From one derivation's time: a lookup costs one derivation (the scan of
// the tables is a few milliseconds even at 100,000 records); the release one
// per record to seal and proofLookups() to prove, spread over the cores.
Estimate estimate(double derivationSeconds, std::size_t records, int cores);
// "考生每次查询约需 0.1 秒；在这台电脑上制作约需 1 分 20 秒"
std::string estimateText(const Estimate &estimate);

// A release under way as one bar. Work is counted in key derivations: the
// sealing one per record, the proof one per lookup; checking, reading back
// and writing take small fixed shares.
class ReleaseMeter
{
public:
    explicit ReleaseMeter(std::size_t records);

    static constexpr int kScale = 1000;
    // How far the release is, at `done` of `total` in `stage`.
    int permille(Stage stage, std::size_t done, std::size_t total) const;
    // Seconds still needed, from the rate of the counted stage under way
    // (`stageSeconds` since it started); nothing until that says enough.
    std::optional<double> remainingSeconds(Stage stage, std::size_t done, std::size_t total,
                                           double stageSeconds) const;

private:
    double weight(Stage stage) const;
    double before(Stage stage) const;
    double total() const;

    double m_sealing;
    double m_proving;
};

} // namespace roster::release
