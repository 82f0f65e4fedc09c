/*
 * Keeps recent beat and echo positions in rings and turns those inside a window into a rate with a
 * trust verdict. Add feeds the detector and files what it reports; Rate unrolls the beat ring into
 * time order, passes it to RateOfWindow and may then withdraw the trust because of a recent echo.
 * Rate changes no state, so it can be called between any two samples.
 */
#include "pulse/estimate/robust_rate.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

constexpr int kMinIntervals = 4;
constexpr double kAgreement = 0.15;    // an interval agrees within this fraction of the median
constexpr double kMinAgreeing = 0.75;  // share of intervals that must agree
constexpr double kMinSpan = 0.5;       // share of the window the beats must span
constexpr double kLowestBpm = 25.0;
constexpr double kHighestBpm = 250.0;
constexpr double kRegular = 1.0;  // regular beats: every interval agrees with the median

}  // namespace

WindowRate RateOfWindow(const std::int64_t* beats, int n, std::int64_t start, std::int64_t end,
                        int rateHz) {
    std::array<double, CRobustPulseRate::kBeatsKept> gaps{};
    int count = 0;
    std::int64_t first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if (beats[i] < start || beats[i] >= end) continue;
        // The first beat inside the window only sets last, so the gap reaching back to a beat
        // before start is not counted.
        if (last >= 0 && count < static_cast<int>(gaps.size()))
            gaps[static_cast<size_t>(count++)] = static_cast<double>(beats[i] - last);
        if (first < 0) first = beats[i];
        last = beats[i];
    }
    WindowRate r;
    r.intervals = count;
    if (count == 0) return r;
    std::sort(gaps.begin(), gaps.begin() + count);
    const double median = count % 2 ? gaps[static_cast<size_t>(count / 2)]
                                    : 0.5 * (gaps[static_cast<size_t>(count / 2 - 1)] +
                                             gaps[static_cast<size_t>(count / 2)]);
    // At 200 samples/s a median gap of 160 samples gives 60 * 200 / 160 = 75 bpm.
    r.bpm = 60.0 * rateHz / median;
    const int agreeing =
        static_cast<int>(std::count_if(gaps.begin(), gaps.begin() + count, [median](double g) {
            return std::abs(g - median) <= kAgreement * median;
        }));
    r.agreeing = agreeing;
    // With 4 gaps 3 must agree; with 5 the limit is 3.75, so 4 must.
    r.confident =
        count >= kMinIntervals && agreeing >= kMinAgreeing * count &&
        static_cast<double>(last - first) >= kMinSpan * static_cast<double>(end - start) &&
        r.bpm >= kLowestBpm && r.bpm <= kHighestBpm;
    return r;
}

bool CRobustPulseRate::Add(int sample) {
    const bool beat = detector_.Add(sample);
    // Checked before the early return, so an echo is filed even when the sample completes no beat.
    if (detector_.Echoes() != echoCount_) {
        echoCount_ = detector_.Echoes();
        echoes_[static_cast<size_t>(echoCount_ % kBeatsKept)] = detector_.LastEcho();
    }
    if (!beat) return false;
    beats_[static_cast<size_t>(next_)] = detector_.LastBeat();
    next_ = (next_ + 1) % kBeatsKept;
    kept_ = std::min(kept_ + 1, kBeatsKept);
    return true;
}

WindowRate CRobustPulseRate::Rate(int window) const {
    // Oldest first, as RateOfWindow wants them.
    std::array<std::int64_t, kBeatsKept> ordered{};
    // Adding kBeatsKept keeps the remainder from going negative: next_ 10 with 64 kept gives cell
    // 10, the one overwritten next; next_ 3 with 3 kept gives cell 0.
    const int oldest = (next_ - kept_ + kBeatsKept) % kBeatsKept;
    for (int i = 0; i < kept_; ++i)
        ordered[static_cast<size_t>(i)] = beats_[static_cast<size_t>((oldest + i) % kBeatsKept)];
    const std::int64_t end = detector_.Samples();
    const std::int64_t start = std::max<std::int64_t>(0, end - window);
    WindowRate r = RateOfWindow(ordered.data(), kept_, start, end, detector_.RateHz());
    const bool regular = r.agreeing >= kRegular * r.intervals;
    if (!r.confident || regular || echoCount_ == 0) return r;
    const std::int64_t newestEcho = echoes_[static_cast<size_t>(echoCount_ % kBeatsKept)];
    if (newestEcho >= start) r.confident = false;
    return r;
}

}  // namespace orv
