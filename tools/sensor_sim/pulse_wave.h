#pragma once
// A synthetic wrist pulse: a steep systolic rise, a slower reflected wave, rest until the next
// beat; with measurement noise and, in 16-bit mode, single-sample spikes like a real sensor's.
// Its peak-to-peak amplitude grows by 25% per gain step and the samples clip at the rails, so
// the pulse demo's automatic gain has to find a step that brings the wave into its window:
// each rule's step sizes land a wave of any strength there within a few rounds.
// Plain logic, no I/O; one thread.
#include <cstdint>
#include <random>

namespace orv {

struct WaveSettings {
    double bpm = 72.0;
    double amplitude = 60.0;      // peak-to-peak in 8-bit units at gain 3
    double noise = 1.0;           // standard deviation in 8-bit units
    double spikesPerMinute = 6.0; // 16-bit mode only
    std::uint32_t seed = 1;
};

constexpr int kReferenceGain = 3;
constexpr double kGainStepFactor = 1.25;
constexpr int kBaselineStep8 = 12;  // 8-bit units per baseline step

class CPulseWave {
public:
    explicit CPulseWave(const WaveSettings& settings);

    // The shape of one beat over its phase 0..1, scaled to 0..1.
    static double Shape(double phase);
    // Peak-to-peak amplitude at a gain step, in the units of the sample width.
    double PeakToPeak(int gain, bool is16Bit) const;

    // The next sample at rateHz with the sensor's gain, baseline and sample width:
    // 0..255 in 8-bit mode, 0..511 in 16-bit mode.
    int Next(int rateHz, int gain, int baseline, bool is16Bit);

private:
    WaveSettings settings_;
    double phase_ = 0.0;
    std::mt19937 rng_;
    std::normal_distribution<double> noise_{0.0, 1.0};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

}  // namespace orv
