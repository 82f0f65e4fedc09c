#include "pulse/estimate/beat_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {
namespace {

constexpr double kQ = 0.70710678118654752;   // Butterworth
constexpr double kLowCutHz = 0.5;            // below: baseline wander, breathing
constexpr double kHighCutHz = 8.0;           // above: noise; the systolic rise lies between
constexpr double kPeakSeconds = 0.111;       // about one systolic upstroke
constexpr double kBeatSeconds = 0.667;       // about one beat
constexpr double kRefractorySeconds = 0.24;  // 250 bpm
constexpr double kMeanSeconds = 3.0;         // running mean of the squared wave
constexpr double kOffset = 0.02;             // Elgendi's beta
constexpr int kResumEvery = 4096;            // running sums are recomputed to keep them exact
constexpr double kMaxIntervalSeconds = 2.5;  // longer: beats were missed; not a usual interval
constexpr double kRippleShare = 0.3;   // of the usual beat's height: too small to be a beat...
constexpr double kOverdue = 1.5;       // ...unless the usual interval is this far exceeded
constexpr double kPeakletShare = 0.5;  // of the usual beat's height: a small peak in the beat...
constexpr double kDue = 0.8;           // ...while the next beat is not yet due
constexpr double kSmallBeat = 0.5;     // a beat this small was taken only once overdue
constexpr double kEarlyShare = 0.6;    // a wave this early in the usual interval...
constexpr double kSmallShare = 0.6;    // ...and rising this much less than the last beat
constexpr double kEchoShare = 0.5;     // a wave this early in the usual interval...
constexpr double kEchoRise = 0.9;      // ...and rising this much less: a reflected wave

}  // namespace

CBiquad CBiquad::LowPass(double cutoffHz, double rateHz) {
    const double k = std::tan(std::numbers::pi * cutoffHz / rateHz);
    const double norm = 1.0 / (1.0 + k / kQ + k * k);
    CBiquad f;
    f.b0_ = k * k * norm;
    f.b1_ = 2.0 * f.b0_;
    f.b2_ = f.b0_;
    f.a1_ = 2.0 * (k * k - 1.0) * norm;
    f.a2_ = (1.0 - k / kQ + k * k) * norm;
    return f;
}

CBiquad CBiquad::HighPass(double cutoffHz, double rateHz) {
    const double k = std::tan(std::numbers::pi * cutoffHz / rateHz);
    const double norm = 1.0 / (1.0 + k / kQ + k * k);
    CBiquad f;
    f.b0_ = norm;
    f.b1_ = -2.0 * norm;
    f.b2_ = norm;
    f.a1_ = 2.0 * (k * k - 1.0) * norm;
    f.a2_ = (1.0 - k / kQ + k * k) * norm;
    return f;
}

void CBiquad::Settle(double x) {
    // The output at rest: the input itself through a low-pass, nothing through a high-pass.
    const double gain = (b0_ + b1_ + b2_) / (1.0 + a1_ + a2_);
    x1_ = x2_ = x;
    y1_ = y2_ = gain * x;
}

double CBiquad::Step(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

CBeatDetector::CBeatDetector(int rateHz)
    : rateHz_(std::clamp(rateHz, 50, 760)),
      peakSpan_(static_cast<int>(std::lround(kPeakSeconds * rateHz_))),
      beatSpan_(std::min(static_cast<int>(std::lround(kBeatSeconds * rateHz_)), kRing - 1)),
      minBlock_(peakSpan_),
      refractory_(static_cast<int>(std::lround(kRefractorySeconds * rateHz_))),
      meanWeight_(1.0 / (kMeanSeconds * rateHz_)),
      highPass_(CBiquad::HighPass(kLowCutHz, rateHz_)),
      lowPass_(CBiquad::LowPass(kHighCutHz, rateHz_)) {}

int CBeatDetector::Median3(int sample) {
    if (count_ == 0) held_[0] = held_[1] = sample;
    const int a = held_[0], b = held_[1];
    held_[0] = b;
    held_[1] = sample;
    return std::max(std::min(a, b), std::min(std::max(a, b), sample));
}

void CBeatDetector::Resum(std::int64_t centre) {
    sumBeat_ = 0;
    for (std::int64_t i = std::max<std::int64_t>(0, count_ - beatSpan_ + 1); i <= count_; ++i)
        sumBeat_ += squared_[static_cast<size_t>(Wrap(i))];
    sumPeak_ = 0;
    const std::int64_t first = centre - peakSpan_ / 2;
    for (std::int64_t i = std::max<std::int64_t>(0, first); i < first + peakSpan_; ++i)
        sumPeak_ += squared_[static_cast<size_t>(Wrap(i))];
}

void CBeatDetector::Recent::Add(double v) {
    values[static_cast<size_t>(next)] = v;
    next = (next + 1) % kRecent;
    count = std::min(count + 1, kRecent);
}

double CBeatDetector::Recent::Median() const {
    if (count == 0) return 0.0;
    // Insertion sort: five values at most.
    std::array<double, kRecent> sorted{};
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && sorted[static_cast<size_t>(j - 1)] > values[static_cast<size_t>(i)]; --j)
            sorted[static_cast<size_t>(j)] = sorted[static_cast<size_t>(j - 1)];
        sorted[static_cast<size_t>(j)] = values[static_cast<size_t>(i)];
    }
    return sorted[static_cast<size_t>(count / 2)];
}

bool CBeatDetector::Plausible(std::int64_t top, double value, double rise) const {
    if (lastBeat_ < 0) return true;
    const auto gap = static_cast<double>(top - lastBeat_);
    if (gap < refractory_) return false;
    const double interval = intervals_.Median();
    // Much smaller than the usual beat: a ripple of the filter in a long rest between slow
    // beats, or what is left of motion; taken only once a beat is overdue, so that a wave that
    // really grew weaker is followed.
    if (value < kRippleShare * heights_.Median() && gap < kOverdue * interval) return false;
    // Under half the usual height before the next beat is due: one of the small peaks a camera
    // held to a finger shows through each beat.
    if (value < kPeakletShare * heights_.Median() && gap < kDue * interval) return false;
    // A wave early in the beat that rises less than the beat did is its dicrotic wave
    // (distinct at slow rates), not a beat.
    return !(gap < kEarlyShare * interval && rise < kSmallShare * UsualRise());
}

double CBeatDetector::UsualRise() const {
    // The usual rise as well as the last one's, so that a beat shrunk by breathing does not let
    // its wave through.
    return std::max(lastBeatRise_, rises_.Median());
}

bool CBeatDetector::EchoLike(std::int64_t top, double rise) const {
    return lastBeat_ >= 0 &&
           static_cast<double>(top - lastBeat_) < kEchoShare * intervals_.Median() &&
           rise < kEchoRise * UsualRise();
}

bool CBeatDetector::Add(int sample) {
    const double m = Median3(sample);
    if (count_ == 0) {
        highPass_.Settle(m);
        lowPass_.Settle(0.0);
    }
    const std::int64_t u = count_;
    const double x = lowPass_.Step(highPass_.Step(m));
    const double y = x > 0 ? x * x : 0.0;
    band_[static_cast<size_t>(Wrap(u))] = x;
    squared_[static_cast<size_t>(Wrap(u))] = y;
    meanSquared_ += (y - meanSquared_) * meanWeight_;

    // Both averages are centred on the same sample, half the long span back.
    const std::int64_t c = u - beatSpan_ / 2;
    const std::int64_t peakFirst = c - peakSpan_ / 2;
    sumBeat_ += y;
    if (u - beatSpan_ >= 0) sumBeat_ -= squared_[static_cast<size_t>(Wrap(u - beatSpan_))];
    if (peakFirst + peakSpan_ - 1 >= 0)
        sumPeak_ += squared_[static_cast<size_t>(Wrap(peakFirst + peakSpan_ - 1))];
    if (peakFirst - 1 >= 0) sumPeak_ -= squared_[static_cast<size_t>(Wrap(peakFirst - 1))];
    if (u % kResumEvery == kResumEvery - 1) Resum(c);
    ++count_;
    if (c < 0) return false;

    const double threshold = sumBeat_ / beatSpan_ + kOffset * meanSquared_;
    const double band = band_[static_cast<size_t>(Wrap(c))];
    if (sumPeak_ / peakSpan_ > threshold) {
        if (!inBlock_) {
            inBlock_ = true;
            blockStart_ = blockTop_ = c;
            blockTopValue_ = band;
            trough_ = std::min(trough_, band);
        } else if (band > blockTopValue_) {
            blockTop_ = c;
            blockTopValue_ = band;
        }
        return false;
    }
    if (!inBlock_) {
        trough_ = std::min(trough_, band);
        return false;
    }
    inBlock_ = false;
    const double rise = blockTopValue_ - trough_;
    trough_ = band;
    // The median filter holds one sample back, so the wave's index is one less.
    const std::int64_t top = std::max<std::int64_t>(0, blockTop_ - 1);
    if (c - blockStart_ < minBlock_) return false;
    if (!Plausible(top, blockTopValue_, rise)) return false;
    if (EchoLike(top, rise)) {
        ++echoes_;
        lastEcho_ = top;
        return false;
    }
    // A beat much smaller than the usual one is taken only once overdue: beats were missed
    // before it while the wave grew weaker, or it is a ripple in a slow heart's long rest; its
    // interval and the next one's say nothing of the rate.
    const bool small = blockTopValue_ < kSmallBeat * heights_.Median();
    if (lastBeat_ >= 0 && !small && !lastSmall_ && top - lastBeat_ <= kMaxIntervalSeconds * rateHz_)
        intervals_.Add(static_cast<double>(top - lastBeat_));
    lastSmall_ = small;
    heights_.Add(blockTopValue_);
    lastBeat_ = top;
    lastBeatRise_ = rise;
    rises_.Add(rise);
    return true;
}

}  // namespace orv
