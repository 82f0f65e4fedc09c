#include "tools/sensor_sim/pulse_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCleanEcho = 0.25;
constexpr double kSlowWanderPeriodS = 37.0;
constexpr double kRestBeatS = 60.0 / 72.0;  // the beat the shape's timing is drawn for

// A sharp systolic peak and, on its falling side, the smaller dicrotic wave. The clean dicrotic
// wave rises less than a fifth of the pulse above the notch before it, as on a real wrist, so
// that a beat reads as one beat at every amplification.
double RawShape(double phase, double echoHeight, double echoAt = 0.38) {
    const double rise = (phase - 0.18) / 0.06;
    const double echo = (phase - echoAt) / 0.08;
    return std::exp(-rise * rise) + echoHeight * std::exp(-echo * echo);
}

double Bump(double phase, double at, double width) {
    const double d = (phase - at) / width;
    return std::exp(-d * d);
}

struct ShapeRange {
    double low = 1e9;
    double high = -1e9;
    double peak = 0;  // phase of the highest point
    ShapeRange() {
        constexpr int kSteps = 4000;
        int top = 0;
        for (int i = 0; i < kSteps; ++i) {
            const double v = RawShape(i / double{kSteps}, kCleanEcho);
            low = std::min(low, v);
            if (v > high) top = i;
            high = std::max(high, v);
        }
        // A parabola through the highest step and its neighbours places the peak between steps.
        const double a = RawShape((top - 1) / double{kSteps}, kCleanEcho);
        const double c = RawShape((top + 1) / double{kSteps}, kCleanEcho);
        peak = (top + 0.5 * (a - c) / (a - 2.0 * high + c)) / kSteps;
    }
};

const ShapeRange& Range() {
    static const ShapeRange range;
    return range;
}

double Scaled(double raw) { return (raw - Range().low) / (Range().high - Range().low); }

}  // namespace

CPulseWave::CPulseWave(const WaveSettings& settings)
    : settings_(settings),
      rng_(settings.seed),
      realRng_(settings.seed ^ 0x5EEDu),
      beatSeconds_(60.0 / settings.bpm) {
    if (!settings.beats.Active()) return;
    const RateTiming rate{settings.bpm, settings.real.driftBpm, settings.real.jitter};
    plan_.emplace(settings.beats, rate, settings.seed, PeakPhase());
    for (PlannedBeat& b : beats_) b = plan_->Next();
    anchor_[0] = Anchor(beats_[0], beats_[1]);
    anchor_[1] = Anchor(beats_[1], beats_[2]);
}

double CPulseWave::Shape(double phase) { return Scaled(RawShape(phase, kCleanEcho)); }

double CPulseWave::PeakPhase() { return Range().peak; }

double CPulseWave::PeakToPeak(int gain, bool is16Bit) const {
    const double a = settings_.amplitude * std::pow(kGainStepFactor, gain - kReferenceGain);
    return is16Bit ? 2.0 * a : a;
}

// On a real wrist the systolic rise and the dicrotic wave keep nearly their timing when the heart
// slows or speeds up; they scale with about the square root of the beat's length, and the rest
// between beats takes up the difference.
double CPulseWave::ShapePhase() const { return phase_ * std::sqrt(beatSeconds_ / kRestBeatS); }

void CPulseWave::StartBeat(double bpm) {
    const WaveRealism& r = settings_.real;
    const double g = std::clamp(noise_(realRng_), -3.0, 3.0);
    beatFactor_ = 1.0 + r.jitter * g;
    beatSeconds_ = 60.0 / bpm * beatFactor_;
    DrawBeatShape();
}

void CPulseWave::DrawBeatShape() {
    const WaveRealism& r = settings_.real;
    // The notch runs from barely there to a dicrotic wave half the pulse's height.
    echo_ = kCleanEcho + std::clamp(r.notch, 0.0, 1.0) * (0.45 * uniform_(realRng_) - 0.15);
    // A strong second wave stands 85-100 % of its asked height, beat by beat. Neither it nor the
    // camera peaks draw unless asked, so the other waves keep their sequence.
    if (r.secondWave > 0)
        echo_ = std::clamp(r.secondWave, 0.0, 1.0) * (0.85 + 0.15 * uniform_(realRng_));
    // Camera peaks wander through the rest after the systolic wave, each of 50-100 % the height.
    for (int i = 0; r.camera > 0 && i < kCameraPeaks; ++i) {
        cameraAt_[i] = 0.40 + 0.18 * i + 0.10 * uniform_(realRng_);
        cameraHeight_[i] = r.camera * (0.5 + 0.5 * uniform_(realRng_));
    }
}

// The beat's shape with this beat's dicrotic or second wave and camera peaks, 0..1 for the clean
// beat. The shape's timing keeps nearly still as the rate changes (ShapePhase); the camera
// peaks spread over the whole beat, as the rest between beats.
double CPulseWave::RealisticShape() const {
    // A strong second wave comes later than the clean dicrotic wave, about 0.28 s after the
    // systolic peak at rest, past the notch, so that it stands as a peak of its own.
    const double at = settings_.real.secondWave > 0 ? 0.52 : 0.38;
    double v = Scaled(RawShape(ShapePhase(), echo_, at));
    for (int i = 0; i < kCameraPeaks; ++i)
        v += cameraHeight_[i] * Bump(phase_, cameraAt_[i], 0.035);
    return v;
}

// Breathing, baseline drift and motion in sample units, for a pulse of amp peak to peak.
double CPulseWave::RealisticPart(double amp, double rateHz) {
    const WaveRealism& r = settings_.real;
    double v = r.wander * amp *
               (0.7 * std::sin(kTwoPi * breath_ + 0.5) +
                0.5 * std::sin(kTwoPi * seconds_ / kSlowWanderPeriodS));
    if (motionLeft_ <= 0 && uniform_(realRng_) < r.motionPerMinute / (60.0 * rateHz)) {
        motionLength_ = motionLeft_ = 1.0 + 2.0 * uniform_(realRng_);
        motionSize_ = amp * (1.0 + 2.0 * uniform_(realRng_));
        motionHz_ = 0.5 + 2.5 * uniform_(realRng_);
        motionPhase_ = uniform_(realRng_);
    }
    if (motionLeft_ > 0) {
        const double elapsed = motionLength_ - motionLeft_;
        const double envelope = std::sin(std::numbers::pi * elapsed / motionLength_);
        const double t = kTwoPi * (motionHz_ * elapsed + motionPhase_);
        v += motionSize_ * envelope *
             (0.6 * std::sin(t) + 0.4 * std::sin(2.3 * t) + 0.15 * noise_(realRng_));
        motionLeft_ -= 1.0 / rateHz;
    }
    return v;
}

// The wave at the current phase before spikes and clipping; height scales this beat's pulse.
double CPulseWave::WaveValue(double centre, double amp, double scale, int rateHz, double height) {
    const WaveRealism& r = settings_.real;
    if (r.Any()) {
        const double breathing = std::sin(kTwoPi * breath_);
        return centre + r.offset * scale +
               amp * (1.0 + r.swing * breathing) * (height * RealisticShape() - 0.5) +
               RealisticPart(amp, rateHz) + settings_.noise * scale * noise_(rng_);
    }
    return centre + amp * (height * Shape(phase_) - 0.5) + settings_.noise * scale * noise_(rng_);
}

double CPulseWave::Spike(bool is16Bit, int rateHz) {
    if (!is16Bit || uniform_(rng_) >= settings_.spikesPerMinute / (60.0 * rateHz)) return 0.0;
    const double size = 40.0 + 40.0 * uniform_(rng_);
    return uniform_(rng_) < 0.5 ? -size : size;
}

int CPulseWave::Next(int rateHz, int gain, int baseline, bool is16Bit) {
    if (plan_) return NextTimed(rateHz, gain, baseline, is16Bit);
    const double scale = is16Bit ? 2.0 : 1.0;
    const int top = is16Bit ? 511 : 255;
    const double centre = (top + 1) / 2.0 + kBaselineStep8 * scale * baseline;
    const double amp = PeakToPeak(gain, is16Bit);
    const WaveRealism& r = settings_.real;
    const bool real = r.Any();
    beatStarted_ = wrapped_;
    double v = WaveValue(centre, amp, scale, rateHz, 1.0);
    v += Spike(is16Bit, rateHz);
    double bpm = settings_.bpm;
    if (real) {
        bpm += r.driftBpm * std::sin(kTwoPi * seconds_ / kDriftPeriodS);
        phase_ += bpm / beatFactor_ / 60.0 / rateHz;
        breath_ += r.breathsPerMinute / 60.0 / rateHz;
        breath_ -= std::floor(breath_);
        seconds_ += 1.0 / rateHz;
    } else {
        phase_ += settings_.bpm / 60.0 / rateHz;
    }
    wrapped_ = phase_ >= 1.0;
    phase_ -= std::floor(phase_);
    if (wrapped_ && real) StartBeat(bpm);
    return std::clamp(static_cast<int>(std::lround(v)), 0, top);
}

// The anchor: where in its phase the beat peaks. The realistic shape keeps nearly its timing as
// the rate changes (ShapePhase), so its peak comes earlier in the phase of a longer beat.
double CPulseWave::Anchor(const PlannedBeat& beat, const PlannedBeat& next) const {
    if (!settings_.real.Any()) return PeakPhase();
    return PeakPhase() / std::sqrt((next.timeS - beat.timeS) / kRestBeatS);
}

double CPulseWave::Clock(int rateHz) {
    if (rateHz != clockRate_) {
        if (clockRate_ > 0) clockBaseS_ += static_cast<double>(clockCount_) / clockRate_;
        clockCount_ = 0;
        clockRate_ = rateHz;
    }
    return clockBaseS_ + static_cast<double>(clockCount_++) / rateHz;
}

void CPulseWave::FollowBeats(double t) {
    while (t >= beats_[1].timeS) {
        beats_[0] = beats_[1];
        beats_[1] = beats_[2];
        beats_[2] = plan_->Next();
        anchor_[0] = anchor_[1];
        anchor_[1] = Anchor(beats_[1], beats_[2]);
        const PlannedBeat& b = beats_[0];
        truth_.push_back({b.timeS, b.number == 1 ? -1.0 : b.intervalMs, KindName(b.kind)});
    }
    const double span = beats_[1].timeS - beats_[0].timeS;
    const double phase = static_cast<double>(beats_[0].number) + anchor_[0] +
                         (t - beats_[0].timeS) / span * (1.0 + anchor_[1] - anchor_[0]);
    const double whole = std::floor(phase);
    const bool second = static_cast<long>(whole) > beats_[0].number;
    const PlannedBeat& drawn = beats_[second ? 1 : 0];
    phase_ = phase - whole;
    beatSeconds_ = second ? beats_[2].timeS - beats_[1].timeS : span;
    height_ = drawn.height;
    beatStarted_ = drawn.number != drawn_;
    if (beatStarted_ && drawn_ >= 0 && settings_.real.Any()) DrawBeatShape();
    drawn_ = drawn.number;
}

int CPulseWave::NextTimed(int rateHz, int gain, int baseline, bool is16Bit) {
    const double scale = is16Bit ? 2.0 : 1.0;
    const int top = is16Bit ? 511 : 255;
    const double centre = (top + 1) / 2.0 + kBaselineStep8 * scale * baseline;
    const double t = Clock(rateHz);
    const size_t told = truth_.size();
    FollowBeats(t);
    plan_->TakeStretches(t, truth_);
    std::sort(truth_.begin() + static_cast<std::ptrdiff_t>(told), truth_.end(),
              [](const TruthRow& a, const TruthRow& b) { return a.timeS < b.timeS; });
    seconds_ = t;
    double v = WaveValue(centre, PeakToPeak(gain, is16Bit), scale, rateHz, height_);
    v += Spike(is16Bit, rateHz);
    breath_ += settings_.real.breathsPerMinute / 60.0 / rateHz;
    breath_ -= std::floor(breath_);
    switch (plan_->StretchAt(t)) {
        case StretchKind::Dropout:
            return 0;
        case StretchKind::Flat:
            return held_;
        case StretchKind::Clipped:
            // The wave's middle moves to the top: the upper half of every pulse is held there.
            v += top - centre;
            break;
        case StretchKind::None:
            break;
    }
    held_ = std::clamp(static_cast<int>(std::lround(v)), 0, top);
    return held_;
}

void CPulseWave::TakeTruth(std::vector<TruthRow>& out) {
    out.insert(out.end(), truth_.begin(), truth_.end());
    truth_.clear();
}

}  // namespace orv
