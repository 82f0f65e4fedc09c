#include "pulse/hrv/beat_timing.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

constexpr double kBeforeSeconds = 1.0 / 6;  // the band-passed peak comes after the wave's
constexpr double kAfterSeconds = 1.0 / 40;
constexpr double kSmoothSeconds = 0.02;
constexpr double kFitSeconds = 0.03;
// No signal shows as samples at 0 for a quarter second; a wave standing still at another value
// must hold a whole second, as a weak 8-bit wave may rest on one value through most of a slow
// beat. A shorter freeze that hides a beat leaves a long interval for the artefact rule.
constexpr double kDropoutSeconds = 0.25;
constexpr double kFlatSeconds = 1.0;
constexpr double kMarginSeconds = 0.1;
constexpr int kMinClipRun = 2;  // one sample at the rail may be a true peak that just fits

int SpanOf(double seconds, int rateHz) {
    return std::max(1, static_cast<int>(std::lround(seconds * rateHz)));
}

// Dropout outweighs flat, flat outweighs clipped.
int Severity(BeatFlag f) {
    switch (f) {
        case BeatFlag::Dropout:
            return 3;
        case BeatFlag::Flat:
            return 2;
        case BeatFlag::Clipped:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

CBeatTimer::CBeatTimer(int rateHz, int topSample)
    : detector_(rateHz),
      top_(topSample),
      before_(SpanOf(kBeforeSeconds, detector_.RateHz())),
      after_(SpanOf(kAfterSeconds, detector_.RateHz())),
      smooth_(SpanOf(kSmoothSeconds, detector_.RateHz())),
      fit_(std::max(2, SpanOf(kFitSeconds, detector_.RateHz()))),
      dropoutRun_(SpanOf(kDropoutSeconds, detector_.RateHz())),
      flatRun_(SpanOf(kFlatSeconds, detector_.RateHz())),
      margin_(SpanOf(kMarginSeconds, detector_.RateHz())) {}

double CBeatTimer::Smoothed(std::int64_t i) const {
    double sum = 0;
    for (std::int64_t k = i - smooth_; k <= i + smooth_; ++k) sum += Wave(k);
    return sum;
}

// The vertex of a least-squares parabola through the smoothed wave within fit_ of centre, as an
// offset in samples; 0 when it does not bend down (a plateau, a clipped top).
double CBeatTimer::Vertex(std::int64_t centre) const {
    double sxy = 0, sx2 = 0, sx2y = 0, sx4 = 0, sy = 0;
    const double n = 2.0 * fit_ + 1;
    for (int x = -fit_; x <= fit_; ++x) {
        const double y = Smoothed(centre + x);
        sxy += x * y;
        sx2 += x * x;
        sx2y += x * x * y;
        sx4 += static_cast<double>(x) * x * x * x;
        sy += y;
    }
    // Orthogonal terms on the symmetric grid: slope from x, curvature from x^2 - mean(x^2).
    const double b = sxy / sx2;
    const double a = (sx2y - sx2 * sy / n) / (sx4 - sx2 * sx2 / n);
    if (a >= 0) return 0;
    return std::clamp(-b / (2 * a), -1.0, 1.0);
}

double CBeatTimer::Refine(std::int64_t top) const {
    // The wave is known for indexes up to count_ - 2 (the median holds one back) and as far back
    // as the ring reaches.
    const std::int64_t newest = count_ - 2 - smooth_ - fit_;
    const std::int64_t oldest = std::max<std::int64_t>(0, count_ - kRing) + smooth_ + fit_ + 1;
    const std::int64_t from = std::max(oldest + 1, top - before_);
    const std::int64_t to = std::min(newest - 1, top + after_);
    std::int64_t best = -1;
    double bestValue = 0;
    for (std::int64_t i = from; i <= to; ++i) {
        const double v = Smoothed(i);
        // Only a point standing above both neighbours is a peak: on a wandering baseline the
        // edge of the search may be higher than the beat.
        if (v < Smoothed(i - 1) || v < Smoothed(i + 1)) continue;
        if (best < 0 || v > bestValue) {
            best = i;
            bestValue = v;
        }
    }
    if (best < 0) return static_cast<double>(top);
    // The average's highest point may sit a sample or two off the wave's, on the slower side of
    // the beat: the parabola moves there, within the search, until its vertex is near its centre.
    double v = Vertex(best);
    for (int step = 0; step < 3 && std::abs(v) > 0.5; ++step) {
        const std::int64_t moved = best + (v > 0 ? 1 : -1);
        if (moved < from || moved > to) break;
        best = moved;
        v = Vertex(best);
    }
    return static_cast<double>(best) + v;
}

BeatFlag CBeatTimer::RunFlag(int value, std::int64_t length) const {
    if (value >= top_ && length >= kMinClipRun) return BeatFlag::Clipped;
    if (value == 0 && length >= dropoutRun_) return BeatFlag::Dropout;
    if (value != 0 && length >= flatRun_) return BeatFlag::Flat;
    return BeatFlag::Normal;
}

void CBeatTimer::TrackRun(int sample) {
    if (sample == runValue_) return;
    const std::int64_t length = count_ - runFirst_;
    const BeatFlag flag = RunFlag(runValue_, length);
    if (flag != BeatFlag::Normal) {
        stretches_[static_cast<size_t>(stretchCount_ % kStretches)] = {runFirst_, count_ - 1, flag};
        ++stretchCount_;
    }
    runValue_ = sample;
    runFirst_ = count_;
}

BeatFlag CBeatTimer::SignalBetween(double from, double to) const {
    const double lo = from - margin_, hi = to + margin_;
    BeatFlag worst = BeatFlag::Normal;
    const auto consider = [&](const Stretch& s) {
        if (static_cast<double>(s.last) >= lo && static_cast<double>(s.first) <= hi &&
            Severity(s.flag) > Severity(worst))
            worst = s.flag;
    };
    for (int k = 0; k < std::min(stretchCount_, kStretches); ++k)
        consider(stretches_[static_cast<size_t>(k)]);
    // The run still going on counts once it is long enough.
    consider({runFirst_, count_ - 1, RunFlag(runValue_, count_ - runFirst_)});
    return worst;
}

bool CBeatTimer::Add(int sample) {
    TrackRun(sample);
    if (count_ == 0) held_[0] = held_[1] = sample;
    const int a = held_[0], b = held_[1];
    held_[0] = b;
    held_[1] = sample;
    // The median of the last three samples is the wave at the middle one.
    if (count_ >= 1)
        wave_[static_cast<size_t>((count_ - 1) & (kRing - 1))] =
            std::max(std::min(a, b), std::min(std::max(a, b), sample));
    ++count_;
    if (!detector_.Add(sample)) return false;
    const double peak = Refine(detector_.LastBeat());
    lastSignal_ = lastPeak_ < 0 ? BeatFlag::Normal : SignalBetween(lastPeak_, peak);
    lastPeak_ = peak;
    return true;
}

}  // namespace orv
