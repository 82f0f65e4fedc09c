#pragma once
// A synthetic wrist pulse: a steep systolic rise, a slower reflected wave, rest until the next
// beat; with measurement noise and, in 16-bit mode, single-sample spikes like a real sensor's.
// Its peak-to-peak amplitude grows by 25% per gain step and the samples clip at the rails, so
// the pulse demo's automatic gain has to find a step that brings the wave into its window:
// each rule's step sizes land a wave of any strength there within a few rounds.
// On request it also behaves like a real wrist or finger (WaveRealism): the rate drifts and
// varies beat to beat, the baseline wanders and the amplitude swings with breathing, the
// dicrotic notch changes depth, the beat keeps its timing as the rate changes, the arm moves now
// and then, and the wave may sit near a rail.
// With beat settings (beat_plan.h) the beats are placed at the plan's times instead: each
// pulse's peak at its beat's time, the shape stretched to the beat's interval, with ectopic and
// missed beats, dropouts and clipping; the true beats are handed out beside the samples.
// Plain logic, no I/O; one thread.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "tools/sensor_sim/beat_plan.h"

namespace orv {

// What real recordings add to the clean wave. All off by default, so the clean wave stays as it
// was; Typical() gives a sensible range for each.
struct WaveRealism {
    double driftBpm = 0;  // slow swing of the rate, +- this many bpm over about 90 s
    double jitter = 0;    // beat-to-beat variation: standard deviation, fraction of the interval
    double breathsPerMinute = 15;  // pace of the breathing the next three follow
    double wander = 0;             // baseline wander, fraction of the pulse (peak to peak)
    double swing = 0;              // amplitude swing with breathing, fraction of the pulse
    double notch = 0;              // 0..1: how much the dicrotic wave varies beat to beat
    double motionPerMinute = 0;    // bursts of motion artefact (1-3 s, 1-3 times the pulse)
    double offset = 0;             // wave centre moved up (8-bit units), so tops clip at the rail
    // A strong second wave after each beat (a reflected wave or a dicrotic wave nearly as tall
    // as the beat): its height as a fraction of the beat's, 0..1; 0 leaves the notch's wave.
    double secondWave = 0;
    // A camera held to a finger: several small peaks through each beat's rest, their height a
    // fraction of the pulse, 0..0.6.
    double camera = 0;

    bool Any() const {
        return driftBpm != 0 || jitter != 0 || wander != 0 || swing != 0 || notch != 0 ||
               motionPerMinute != 0 || offset != 0 || secondWave != 0 || camera != 0;
    }
    // A wrist at rest: +-6 bpm drift, 3 % beat-to-beat variation, wander of 30 % and swing of
    // 15 % with breathing, a notch of varying depth; no motion and no offset.
    static WaveRealism Typical() { return {6.0, 0.03, 15.0, 0.3, 0.15, 0.7, 0.0, 0.0}; }
};

struct WaveSettings {
    double bpm = 72.0;
    double amplitude = 60.0;       // peak-to-peak in 8-bit units at gain 3
    double noise = 1.0;            // standard deviation in 8-bit units
    double spikesPerMinute = 6.0;  // 16-bit mode only
    std::uint32_t seed = 1;
    WaveRealism real;
    BeatSettings beats;  // timed beats replace the realism's drift and jitter
};

constexpr int kReferenceGain = 3;
constexpr double kGainStepFactor = 1.25;
constexpr int kBaselineStep8 = 12;  // 8-bit units per baseline step

class CPulseWave {
  public:
    explicit CPulseWave(const WaveSettings& settings);

    // The shape of one beat over its phase 0..1, scaled to 0..1 (dicrotic wave of the clean beat).
    static double Shape(double phase);
    // Where the clean beat's shape peaks, as a share of its phase.
    static double PeakPhase();
    // Peak-to-peak amplitude at a gain step, in the units of the sample width.
    double PeakToPeak(int gain, bool is16Bit) const;

    // The next sample at rateHz with the sensor's gain, baseline and sample width:
    // 0..255 in 8-bit mode, 0..511 in 16-bit mode.
    int Next(int rateHz, int gain, int baseline, bool is16Bit);

    // True when the sample Next returned last is the first of a beat (the first sample is):
    // the truth that estimates are measured against.
    bool BeatStarted() const { return beatStarted_; }

    // Timed beats only: appends to out the beats and stretches the samples so far have reached
    // (a beat when a sample reaches its peak's time), in time order, and forgets them. A sample's
    // time is the sum of the sample periods before it: its index / rate at a steady rate.
    void TakeTruth(std::vector<TruthRow>& out);

  private:
    double WaveValue(double centre, double amp, double scale, int rateHz, double height);
    double Spike(bool is16Bit, int rateHz);
    double RealisticPart(double amp, double rateHz);
    double RealisticShape() const;
    void StartBeat(double bpm);
    void DrawBeatShape();
    double ShapePhase() const;

    int NextTimed(int rateHz, int gain, int baseline, bool is16Bit);
    double Clock(int rateHz);
    // Moves the beats on to time t and sets the phase, length and height of the beat drawn.
    void FollowBeats(double t);
    double Anchor(const PlannedBeat& beat, const PlannedBeat& next) const;

    WaveSettings settings_;
    double phase_ = 0.0;
    std::mt19937 rng_;
    std::normal_distribution<double> noise_{0.0, 1.0};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};

    // The realistic parts draw from a generator of their own: the noise and spikes keep their
    // sequence, and with realism off the wave is sample for sample the clean one.
    std::mt19937 realRng_;
    double seconds_ = 0.0;
    double beatFactor_ = 1.0;  // this beat's interval relative to the current rate
    double beatSeconds_;       // this beat's length
    double echo_ = 0.25;       // this beat's dicrotic wave
    // This beat's camera peaks: shape phase and height (fraction of the pulse).
    static constexpr int kCameraPeaks = 3;
    double cameraAt_[kCameraPeaks] = {};
    double cameraHeight_[kCameraPeaks] = {};
    double breath_ = 0.0;      // breathing phase 0..1
    double motionLeft_ = 0.0;  // seconds of the current burst still to come
    double motionLength_ = 0.0, motionSize_ = 0.0, motionHz_ = 0.0, motionPhase_ = 0.0;
    bool beatStarted_ = false;
    bool wrapped_ = true;

    // Timed beats: the last beat passed and the next two. The phase runs from beat to beat so
    // that each beat's peak (its anchor, the peak's phase in its shape) falls on the beat's time.
    std::optional<CBeatPlan> plan_;
    PlannedBeat beats_[3];
    double anchor_[2] = {};
    long drawn_ = -1;  // number of the beat being drawn
    double height_ = 1.0;
    std::vector<TruthRow> truth_;
    double clockBaseS_ = 0.0;
    long clockCount_ = 0;
    int clockRate_ = 0;
    int held_ = 0;  // the last sample before a flat dropout
};

}  // namespace orv
