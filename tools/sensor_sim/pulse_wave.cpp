#include "tools/sensor_sim/pulse_wave.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

// A sharp systolic peak and, on its falling side, the smaller dicrotic wave. The dicrotic wave
// rises less than a fifth of the pulse above the notch before it, as on a real wrist, so that a
// beat reads as one beat at every amplification.
double RawShape(double phase) {
    const double rise = (phase - 0.18) / 0.06;
    const double echo = (phase - 0.38) / 0.08;
    return std::exp(-rise * rise) + 0.25 * std::exp(-echo * echo);
}

struct ShapeRange {
    double low = 1e9;
    double high = -1e9;
    ShapeRange() {
        for (int i = 0; i < 4000; ++i) {
            const double v = RawShape(i / 4000.0);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
};

}  // namespace

CPulseWave::CPulseWave(const WaveSettings& settings) : settings_(settings), rng_(settings.seed) {}

double CPulseWave::Shape(double phase) {
    static const ShapeRange range;
    return (RawShape(phase) - range.low) / (range.high - range.low);
}

double CPulseWave::PeakToPeak(int gain, bool is16Bit) const {
    const double a = settings_.amplitude * std::pow(kGainStepFactor, gain - kReferenceGain);
    return is16Bit ? 2.0 * a : a;
}

int CPulseWave::Next(int rateHz, int gain, int baseline, bool is16Bit) {
    const double scale = is16Bit ? 2.0 : 1.0;
    const int top = is16Bit ? 511 : 255;
    const double centre = (top + 1) / 2.0 + kBaselineStep8 * scale * baseline;
    const double amp = PeakToPeak(gain, is16Bit);
    double v = centre + amp * (Shape(phase_) - 0.5) + settings_.noise * scale * noise_(rng_);
    if (is16Bit && uniform_(rng_) < settings_.spikesPerMinute / (60.0 * rateHz)) {
        const double size = 40.0 + 40.0 * uniform_(rng_);
        v += uniform_(rng_) < 0.5 ? -size : size;
    }
    phase_ += settings_.bpm / 60.0 / rateHz;
    phase_ -= std::floor(phase_);
    return std::clamp(static_cast<int>(std::lround(v)), 0, top);
}

}  // namespace orv
