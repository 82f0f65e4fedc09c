/*
 * Turns judged beats into heart rate variability figures, for one time window or for a whole
 * recording. HrvOf works on a time-ordered array: it counts and sums the normal intervals, returns
 * early when they do not earn trust, and adds Lomb-Scargle band powers when the window is long
 * enough. CHrvTiles buffers beats in a CHrvWindow and reports one window after another.
 * CHrvSummary passes its beats to such tiles, keeps running sums instead of a list, and averages
 * the band powers that arrive through OnWindow.
 */
#include "pulse/hrv/hrv_measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {
namespace {

constexpr double kLfLowHz = 0.04, kLfHighHz = 0.15, kHfHighHz = 0.40;
constexpr double kStepHz = 0.001;  // finer than the 1/300 Hz a five-minute window resolves
constexpr double kFastestBpm = 250;
constexpr double kPnnLimitMs = 50;

// The Lomb-Scargle power at every grid frequency in one pass over the points each, summed into
// the two bands. points(f) calls f(t, y) for every point, y with its mean taken off.
template <class Points>
void LombScargle(Points points, int n, double span, double& lf, double& hf) {
    lf = hf = 0;
    if (n < 3 || span <= 0) return;
    // The periodogram of n points over span seconds, times 2 span / n, integrates to the variance.
    const double scale = 2.0 * span / n * kStepHz;
    // Each frequency is the middle of its 0.001 Hz cell: 0.0405, 0.0415 and so on. The last one
    // counted as LF is 0.1495 and the first as HF 0.1505, so no cell straddles the bands.
    for (double f = kLfLowHz + kStepHz / 2; f < kHfHighHz; f += kStepHz) {
        const double w = 2 * std::numbers::pi * f;
        double yc = 0, ys = 0, cc = 0, ss = 0, cs = 0;
        points([&](double t, double y) {
            const double c = std::cos(w * t), s = std::sin(w * t);
            yc += y * c;
            ys += y * s;
            cc += c * c;
            ss += s * s;
            cs += c * s;
        });
        // The time shift tau that makes the sine and cosine terms orthogonal.
        const double wt = 0.5 * std::atan2(2 * cs, cc - ss);
        const double C = std::cos(wt), S = std::sin(wt);
        // Shifting by tau only rotates the sums already taken (angle-difference formulas), so the
        // points need no second pass.
        const double yC = C * yc + S * ys, yS = C * ys - S * yc;
        const double cC = C * C * cc + 2 * C * S * cs + S * S * ss;
        const double sS = S * S * cc - 2 * C * S * cs + C * C * ss;
        double p = 0;
        // A sine or cosine that is practically zero at every point carries no power, and dividing
        // by its sum would blow up.
        if (cC > 1e-12) p += yC * yC / cC;
        if (sS > 1e-12) p += yS * yS / sS;
        (f < kLfHighHz ? lf : hf) += 0.5 * p * scale;
    }
}

}  // namespace

// Times must ascend, since the span is last minus first; fewer than three points or no span give 0
// for both powers.
void BandPowers(const double* times, const double* values, int n, double& lf, double& hf) {
    double mean = 0;
    for (int i = 0; i < n; ++i) mean += values[i] / n;
    const double span = n > 1 ? times[n - 1] - times[0] : 0;
    LombScargle(
        [&](auto&& f) {
            for (int i = 0; i < n; ++i) f(times[i] - times[0], values[i] - mean);
        },
        n, span, lf, hf);
}

HrvFigures HrvOf(const HrvBeat* beats, int n, double startS, double endS) {
    HrvFigures r;
    r.startS = startS;
    r.endS = endS;
    // The window is half-open: a beat exactly at endS is left to the next one. Both binary
    // searches need beats in time order.
    const HrvBeat* first = std::lower_bound(beats, beats + n, startS,
                                            [](const HrvBeat& b, double t) { return b.timeS < t; });
    const HrvBeat* last = std::lower_bound(first, beats + n, endS,
                                           [](const HrvBeat& b, double t) { return b.timeS < t; });
    double sum = 0, dSum = 0, dSquares = 0;
    int over50 = 0;
    for (const HrvBeat* b = first; b != last; ++b) {
        if (!b->HasInterval()) continue;
        ++r.intervals;
        if (!b->IsNn()) continue;
        ++r.nn;
        sum += b->intervalMs;
        // A difference needs two normal intervals in a row, both inside the window: 800, 810,
        // flagged, 790, 800 gives two differences of 10, none across the flagged one.
        if (b == first || !(b - 1)->IsNn()) continue;
        const double d = b->intervalMs - (b - 1)->intervalMs;
        ++r.successive;
        dSum += d;
        dSquares += d * d;
        if (std::abs(d) > kPnnLimitMs) ++over50;
    }
    r.flaggedShare = r.intervals ? static_cast<double>(r.intervals - r.nn) / r.intervals : 1.0;
    // The first interval may begin before startS, so the share is capped. In a 300 s window, 240 s
    // of normal intervals cover 0.8.
    r.coveredShare = std::min(1.0, sum / 1000.0 / (endS - startS));
    // Two successive differences take at least three normal intervals, so the divisors nn - 1 and
    // successive - 1 below cannot be zero.
    r.trusted = r.nn >= kHrvMinNn && r.successive >= 2 && r.flaggedShare <= 1 - kHrvMinTrusted &&
                r.coveredShare >= kHrvMinTrusted;
    if (!r.trusted) return r;
    r.meanNnMs = sum / r.nn;
    r.meanHrBpm = 60000.0 / r.meanNnMs;
    double squares = 0;
    for (const HrvBeat* b = first; b != last; ++b)
        if (b->IsNn()) squares += (b->intervalMs - r.meanNnMs) * (b->intervalMs - r.meanNnMs);
    r.sdnnMs = std::sqrt(squares / (r.nn - 1));
    r.rmssdMs = std::sqrt(dSquares / r.successive);
    r.pnn50Pct = 100.0 * over50 / r.successive;
    const double dVar = (dSquares - dSum * dSum / r.successive) / (r.successive - 1);
    r.sd1Ms = std::sqrt(0.5 * dVar);
    // With SDNN 50 and dVar 1800, SD1 is 30 and SD2 is sqrt(5000 - 900), about 64. Strongly
    // alternating intervals can push the difference below zero, hence the clamp.
    r.sd2Ms = std::sqrt(std::max(0.0, 2 * r.sdnnMs * r.sdnnMs - 0.5 * dVar));
    if (endS - startS < kHrvSpectralMinS) return r;
    double t0 = -1, t1 = 0;
    for (const HrvBeat* b = first; b != last; ++b) {
        if (!b->IsNn()) continue;
        if (t0 < 0) t0 = b->timeS;
        t1 = b->timeS;
    }
    LombScargle(
        [&](auto&& f) {
            for (const HrvBeat* b = first; b != last; ++b)
                if (b->IsNn()) f(b->timeS - t0, b->intervalMs - r.meanNnMs);
        },
        r.nn, t1 - t0, r.lfMs2, r.hfMs2);
    r.spectral = true;
    r.spectralWindows = 1;
    r.lfHf = r.hfMs2 > 0 ? r.lfMs2 / r.hfMs2 : 0;
    return r;
}

CHrvWindow::CHrvWindow(double windowS) : windowS_(windowS) {
    // Room for the fastest pulse: 300 s at 250 bpm is 1250 beats, plus 16 spare.
    beats_.reserve(static_cast<size_t>(windowS * kFastestBpm / 60.0) + 16);
}

void CHrvWindow::Add(const HrvBeat& beat) {
    // Old beats go only when the buffer is full, so it may hold some from before the window;
    // Figures selects by time.
    if (beats_.size() == beats_.capacity()) DropBefore(beat.timeS - windowS_);
    // Only beats closer than 240 ms could overflow it: the oldest makes room.
    if (beats_.size() == beats_.capacity()) beats_.erase(beats_.begin());
    beats_.push_back(beat);
}

void CHrvWindow::DropBefore(double startS) {
    const auto keep = std::lower_bound(beats_.begin(), beats_.end(), startS,
                                       [](const HrvBeat& b, double t) { return b.timeS < t; });
    beats_.erase(beats_.begin(), keep);
}

HrvFigures CHrvWindow::Figures(double endS) const {
    return HrvOf(beats_.data(), static_cast<int>(beats_.size()), endS - windowS_, endS);
}

void CHrvTiles::CloseBefore(double timeS) {
    // A long gap closes several windows, empty ones included: with 300 s windows and end_ at 300,
    // a beat at 910 s reports those ending at 300, 600 and 900.
    while (timeS >= end_) {
        sink_.OnWindow(window_.Figures(end_));
        end_ += window_.WindowS();
        window_.DropBefore(end_ - window_.WindowS());
    }
}

void CHrvTiles::OnBeat(const HrvBeat& beat) {
    // Closing first keeps a beat at or past end_ out of the finished window, and means that Add,
    // when full, drops nothing from the open one.
    CloseBefore(beat.timeS);
    window_.Add(beat);
}

// A last window that endS does not fill is not reported.
void CHrvTiles::Finish(double endS) { CloseBefore(endS); }

void CHrvSummary::OnBeat(const HrvBeat& beat) {
    tiles_.OnBeat(beat);
    if (!beat.HasInterval()) return;
    ++intervals_;
    if (!beat.IsNn()) {
        // Zero marks a broken chain, so no difference is taken across a flagged interval.
        previousNn_ = 0;
        return;
    }
    ++nn_;
    nnSum_ += beat.intervalMs;
    // Welford's running variance: 800 then 820 moves the mean to 810 and adds 20 * 10 = 200 to
    // nnM2_.
    const double delta = beat.intervalMs - nnMean_;
    nnMean_ += delta / nn_;
    nnM2_ += delta * (beat.intervalMs - nnMean_);
    if (previousNn_ > 0) {
        const double d = beat.intervalMs - previousNn_;
        ++successive_;
        dSquares_ += d * d;
        if (std::abs(d) > kPnnLimitMs) ++over50_;
        const double dd = d - dMean_;
        dMean_ += dd / successive_;
        dM2_ += dd * (d - dMean_);
    }
    previousNn_ = beat.intervalMs;
}

void CHrvSummary::OnWindow(const HrvFigures& w) {
    // Windows without a spectrum are left out, or their zeros would pull the averages down.
    if (!w.spectral) return;
    ++spectralWindows_;
    lfSum_ += w.lfMs2;
    hfSum_ += w.hfMs2;
}

HrvFigures CHrvSummary::Figures(double endS) {
    // Must come before the band sums are read, as windows ending by endS are still to be closed;
    // done once, however often the figures are asked for.
    if (!finished_) tiles_.Finish(endS);
    finished_ = true;
    HrvFigures r;
    r.endS = endS;
    r.intervals = intervals_;
    r.nn = nn_;
    r.successive = successive_;
    r.flaggedShare = intervals_ ? static_cast<double>(intervals_ - nn_) / intervals_ : 1.0;
    r.coveredShare = endS > 0 ? std::min(1.0, nnSum_ / 1000.0 / endS) : 0.0;
    // A whole recording keeps its figures through gaps: only the share of flagged intervals
    // decides, as the measures are taken over the normal intervals wherever they lie.
    r.trusted = nn_ >= kHrvMinNn && successive_ >= 2 && r.flaggedShare <= 1 - kHrvMinTrusted;
    if (!r.trusted) return r;
    r.meanNnMs = nnMean_;
    r.meanHrBpm = 60000.0 / nnMean_;
    r.sdnnMs = std::sqrt(nnM2_ / (nn_ - 1));
    r.rmssdMs = std::sqrt(dSquares_ / successive_);
    r.pnn50Pct = 100.0 * over50_ / successive_;
    const double dVar = dM2_ / (successive_ - 1);
    r.sd1Ms = std::sqrt(0.5 * dVar);
    r.sd2Ms = std::sqrt(std::max(0.0, 2 * r.sdnnMs * r.sdnnMs - 0.5 * dVar));
    r.spectralWindows = spectralWindows_;
    r.spectral = spectralWindows_ > 0;
    if (r.spectral) {
        r.lfMs2 = lfSum_ / spectralWindows_;
        r.hfMs2 = hfSum_ / spectralWindows_;
        // The ratio of the averaged powers, not the average of each window's ratio.
        r.lfHf = r.hfMs2 > 0 ? r.lfMs2 / r.hfMs2 : 0;
    }
    return r;
}

}  // namespace orv
