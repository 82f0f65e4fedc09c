#include "pulse/hrv/artefact_rule.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

constexpr double kAlpha = 5.2;      // quartile deviations to a threshold
constexpr double kC1 = 0.13;        // the ectopic region's slope...
constexpr double kC2 = 0.17;        // ...and offset
constexpr double kMedianLimit = 3;  // mRR this many thresholds off the median: long or short
constexpr double kFloorMs = 20;
constexpr int kHalfMedian = 5;  // the median of 11 intervals

// Half the distance between the quartiles of n values (reordered).
double QuartileDeviation(double* v, int n) {
    if (n < 2) return 0;
    const auto q1 = static_cast<std::ptrdiff_t>((n - 1) / 4);
    const auto q3 = static_cast<std::ptrdiff_t>(3 * (n - 1) / 4);
    std::nth_element(v, v + q1, v + n);
    const double low = v[q1];
    std::nth_element(v, v + q3, v + n);
    return 0.5 * (v[q3] - low);
}

}  // namespace

void CArtefactRule::Add(const HrvBeat& beat) {
    if (beats_ - handed_ >= kPending) Finish();
    pending_[static_cast<size_t>(beats_ % kPending)] = beat;
    const std::int64_t number = beats_++;
    if (!beat.HasInterval() || beat.flag != BeatFlag::Normal) {
        if (entered_ == 0) final_ = beats_;
        Release(final_);
        return;
    }
    const double before = entered_ > 0 ? At(entered_ - 1).ms : beat.intervalMs;
    series_[static_cast<size_t>(entered_ % kSeries)] = {beat.intervalMs, beat.intervalMs - before,
                                                        number};
    ++entered_;
    if (entered_ - 1 - kAhead >= judged_) Judge(judged_++);
    // An interval is final once the one after it was judged: that one may call it ectopic.
    if (judged_ >= 1) final_ = std::max(final_, At(judged_ - 1).beat);
    Release(final_);
}

void CArtefactRule::Finish() {
    while (judged_ < entered_) Judge(judged_++);
    final_ = beats_;
    Release(final_);
}

void CArtefactRule::Release(std::int64_t upToBeat) {
    for (; handed_ < upToBeat; ++handed_)
        sink_.OnBeat(pending_[static_cast<size_t>(handed_ % kPending)]);
}

double CArtefactRule::Median(std::int64_t j) const {
    std::array<double, 2 * kHalfMedian + 1> v{};
    int n = 0;
    const std::int64_t first = std::max<std::int64_t>({0, j - kHalfMedian, entered_ - kSeries});
    for (std::int64_t i = first; i <= std::min(entered_ - 1, j + kHalfMedian); ++i)
        v[static_cast<size_t>(n++)] = At(i).ms;
    std::nth_element(v.begin(), v.begin() + n / 2, v.begin() + n);
    return v[static_cast<size_t>(n / 2)];
}

double CArtefactRule::DThreshold() const {
    std::array<double, kWindow> v{};
    int n = 0;
    for (std::int64_t i = std::max<std::int64_t>(1, entered_ - kWindow); i < entered_; ++i)
        v[static_cast<size_t>(n++)] = std::abs(At(i).dRR);
    return std::max(kFloorMs, kAlpha * QuartileDeviation(v.data(), n));
}

void CArtefactRule::Mark(std::int64_t j, BeatFlag flag, bool overrule) {
    if (j < 0 || j >= entered_ || j < entered_ - kSeries) return;
    HrvBeat& b = BeatOf(j);
    if (At(j).beat < handed_) return;
    if (overrule || b.flag == BeatFlag::Normal) b.flag = flag;
}

void CArtefactRule::Judge(std::int64_t j) {
    const double med = Median(j);
    double mRR = At(j).ms - med;
    if (mRR < 0) mRR *= 2;  // short intervals weigh double: an extra beat halves one
    mRR_[static_cast<size_t>(mRRCount_++ % kWindow)] = std::abs(mRR);
    std::array<double, kWindow> copy = mRR_;
    const int n = static_cast<int>(std::min<std::int64_t>(mRRCount_, kWindow));
    const double th2 = std::max(kFloorMs, kAlpha * QuartileDeviation(copy.data(), n));
    const double th1 = DThreshold();
    // Normalised changes around j; beyond either end of the series there is no change.
    const auto d = [&](std::int64_t i) {
        return i >= 1 && i < entered_ && i > entered_ - kSeries ? At(i).dRR / th1 : 0.0;
    };
    const double s11 = d(j);
    const double s12 = s11 > 0 ? std::max(d(j - 1), d(j + 1)) : std::min(d(j - 1), d(j + 1));
    const double s22 = s11 >= 0 ? std::min(d(j + 1), d(j + 2)) : std::max(d(j + 1), d(j + 2));
    const bool big = std::abs(s11) > 1;
    // |mRR| of the interval before, judged last.
    const double before = mRRCount_ >= 2 ? mRR_[static_cast<size_t>((mRRCount_ - 2) % kWindow)] : 0;
    const bool offMedian = std::max(std::abs(mRR), before) > th2;
    if (big && offMedian &&
        ((s11 > 1 && s12 < -kC1 * s11 - kC2) || (s11 < -1 && s12 > -kC1 * s11 + kC2))) {
        // The change that breaks the pattern ends the interval after the odd beat: the one
        // before is the other side of that beat.
        Mark(j, BeatFlag::Ectopic, true);
        Mark(j - 1, BeatFlag::Ectopic, true);
        return;
    }
    // The change pattern of a long or short interval counts only when the interval also lies
    // off the median by a threshold: breathing swings with noise on them make the pattern alone.
    const bool longShort =
        big && std::abs(mRR) > th2 && ((s11 > 1 && s22 < -1) || (s11 < -1 && s22 > 1));
    if (!longShort && std::abs(mRR) <= kMedianLimit * th2) return;
    if (At(j).ms > med) {
        Mark(j, BeatFlag::Missed, false);
        return;
    }
    Mark(j, BeatFlag::Extra, false);
    // Two short intervals adding up to a usual one: the beat between them is the extra one.
    if (j + 1 < entered_ && std::abs(At(j).ms + At(j + 1).ms - med) < th2)
        Mark(j + 1, BeatFlag::Extra, false);
}

}  // namespace orv
