// The robust pulse-rate estimate on generated recordings with known true rates: the share of
// analysis windows within 5 bpm of the truth, and no window trusted that is more than 10 bpm off.
// The described rule (the dialog's shown rate) is measured on the same recordings for comparison.
#include "pulse/estimate/robust_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/pulse/estimate/recordings.h"
#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

using test::Record;
using test::Recording;
using test::TrueRate;

constexpr int kWindow = CRobustPulseRate::kWindow;
constexpr int kBlock = 430;

struct Score {
    int windows = 0;
    int within5 = 0;  // an estimate within 5 bpm
    int confident = 0;
    int confidentOff10 = 0;    // trusted, yet more than 10 bpm off
    int describedWindows = 0;  // fewer in 16-bit: the spike filter drops samples from blocks
    int describedWithin5 = 0;
    double Share(int n) const { return windows ? static_cast<double>(n) / windows : 0.0; }
    double DescribedShare() const {
        return describedWindows ? static_cast<double>(describedWithin5) / describedWindows : 0.0;
    }
};

// Every 430 samples, once a whole window is in: the robust estimate of the last 1720 samples,
// against the truth. The described rule is read from the offline tool, which runs the dialog's
// own pipeline (spike filter included) with the automatic gain and stop off: the rate the dialog
// shows after each block.
Score Evaluate(const Recording& rec, bool is16Bit) {
    CRobustPulseRate robust;
    Score s;
    for (size_t i = 0; i < rec.samples.size(); ++i) {
        robust.Add(rec.samples[i]);
        const auto end = static_cast<std::int64_t>(i + 1);
        if (end % kBlock != 0 || end < kWindow) continue;
        const double truth = TrueRate(rec, end - kWindow, end);
        const WindowRate r = robust.Rate();
        ++s.windows;
        s.within5 += r.bpm > 0 && std::abs(r.bpm - truth) <= 5.0;
        s.confident += r.confident;
        s.confidentOff10 += r.confident && std::abs(r.bpm - truth) > 10.0;
    }
    OfflineOptions dialog;
    dialog.is16Bit = is16Bit;
    dialog.autoGain = false;
    dialog.autoStop = false;
    std::ostringstream text;
    for (const OfflineBlock& b : RunOffline(rec.samples, dialog, text).blocks) {
        if (b.endSample < kWindow) continue;
        ++s.describedWindows;
        const double truth = TrueRate(rec, b.endSample - kWindow, b.endSample);
        s.describedWithin5 += b.pulseRate > 0 && std::abs(b.pulseRate - truth) <= 5.0;
    }
    return s;
}

struct Case {
    const char* name;
    bool is16Bit;
    WaveSettings wave;
    double minWithin5;       // the bound this recording must reach
    bool gainSteps = false;  // recorded while the automatic gain moved the amplification
};

WaveSettings Wave(double bpm, double amplitude, WaveRealism real, double noise = 1.0,
                  double spikes = 6.0, std::uint32_t seed = 7) {
    WaveSettings w;
    w.bpm = bpm;
    w.amplitude = amplitude;
    w.noise = noise;
    w.spikesPerMinute = spikes;
    w.seed = seed;
    w.real = real;
    return w;
}

WaveRealism With(void (*change)(WaveRealism&)) {
    WaveRealism r = WaveRealism::Typical();
    change(r);
    return r;
}

// Every threshold is a ratio of the wave to itself: the same beats at any scale and level.
TEST(BeatDetector, SameBeatsAtAnyScaleAndLevel) {
    WaveSettings w;
    w.real = WaveRealism::Typical();
    const Recording rec = Record(w, false, 60);
    auto beats = [&rec](int scale, int level) {
        CBeatDetector detector;
        std::vector<std::int64_t> found;
        for (int s : rec.samples) {
            if (detector.Add(scale * s + level)) found.push_back(detector.LastBeat());
        }
        return found;
    };
    const std::vector<std::int64_t> plain = beats(1, 0);
    EXPECT_NEAR(static_cast<double>(plain.size()), static_cast<double>(rec.beatStarts.size()), 1.0);
    EXPECT_EQ(beats(2, 0), plain);    // 8-bit units in a 16-bit sensor
    EXPECT_EQ(beats(1, 200), plain);  // another baseline
    EXPECT_EQ(beats(100, -5000), plain);
}

TEST(RobustPulseRate, HoldsOnRealisticRecordings) {
    const WaveRealism typical = WaveRealism::Typical();
    const Case cases[] = {
        {"clean 8-bit wave, 72 bpm", false, Wave(72, 60, {}), 0.95},
        {"typical wrist, 8-bit, 72 bpm", false, Wave(72, 60, typical), 0.95},
        {"typical wrist, 16-bit, 64 bpm", true, Wave(64, 60, typical), 0.95},
        {"slow heart, 42 bpm", false, Wave(42, 60, typical), 0.95},
        {"fast heart, 150 bpm", false, Wave(150, 60, typical), 0.95},
        {"exercise, 185 bpm", true, Wave(185, 60, typical), 0.95},
        {"weak 16-bit wave, 20 units", true, Wave(80, 10, typical), 0.95},
        {"weak 8-bit wave, 10 units", false, Wave(66, 10, typical), 0.95},
        {"strong wave clipped at the top rail", false,
         Wave(90, 150, With([](WaveRealism& r) { r.offset = 60; })), 0.95},
        {"deep varying notch", true, Wave(75, 60, With([](WaveRealism& r) { r.notch = 1.0; })),
         0.95},
        {"heavy baseline wander", false, Wave(70, 40, With([](WaveRealism& r) {
                                                  r.wander = 1.5;
                                                  r.swing = 0.4;
                                              })),
         0.95},
        {"irregular beats, 8 % variation", false,
         Wave(78, 60, With([](WaveRealism& r) { r.jitter = 0.08; })), 0.95},
        {"16-bit spikes, 60 per minute", true, Wave(70, 60, typical, 1.0, 60.0), 0.95},
        {"one motion burst a minute", false,
         Wave(72, 60, With([](WaveRealism& r) { r.motionPerMinute = 1; })), 0.90},
        {"four motion bursts a minute", true,
         Wave(72, 60, With([](WaveRealism& r) { r.motionPerMinute = 4; })), 0.70},
        {"deep notch at 120 bpm", false, Wave(120, 60, With([](WaveRealism& r) { r.notch = 1.0; })),
         0.95},
        {"deep notch at 45 bpm, 16-bit", true,
         Wave(45, 60, With([](WaveRealism& r) { r.notch = 1.0; })), 0.95},
        {"wave clipped hard at the top rail", false,
         Wave(72, 250, With([](WaveRealism& r) { r.offset = 100; })), 0.95},
        {"8-bit wave of 4 units", false, Wave(72, 4, typical), 0.95},
        {"gain steps while recording, 8-bit", false, Wave(72, 30, typical), 0.95, true},
        {"gain steps while recording, 16-bit", true, Wave(90, 30, typical), 0.95, true},
        {"very fast heart, 220 bpm", false, Wave(220, 60, typical), 0.95},
        {"camera on a finger, 72 bpm", false,
         Wave(72, 60, With([](WaveRealism& r) { r.camera = 0.6; })), 0.95},
        {"camera on a finger, 16-bit, 55 bpm", true,
         Wave(55, 30, With([](WaveRealism& r) { r.camera = 0.5; })), 0.95},
        {"camera on a finger, 110 bpm", false,
         Wave(110, 60, With([](WaveRealism& r) { r.camera = 0.6; })), 0.95},
        {"strong second wave, 70 bpm", false,
         Wave(70, 60, With([](WaveRealism& r) { r.secondWave = 0.9; })), 0.95},
        {"strong second wave, 16-bit, 48 bpm", true,
         Wave(48, 60, With([](WaveRealism& r) { r.secondWave = 0.95; })), 0.95},
        {"strong second wave, 100 bpm", false,
         Wave(100, 60, With([](WaveRealism& r) { r.secondWave = 0.9; })), 0.95},
        {"strong second wave, 140 bpm, 16-bit", true,
         Wave(140, 60, With([](WaveRealism& r) { r.secondWave = 0.9; })), 0.95},
        {"camera and strong second wave, 80 bpm", false, Wave(80, 60, With([](WaveRealism& r) {
                                                                  r.camera = 0.35;
                                                                  r.secondWave = 0.8;
                                                              })),
         0.95},
        // Where it falls short of 95 %; still no window trusted more than 10 bpm off.
        {"16-bit wave of 6 units, noise 4", true, Wave(72, 3, typical, 2.0), 0.90},
        {"very slow heart, 32 bpm (few beats a window)", false, Wave(32, 60, typical), 0.95},
        {"arrhythmia, 20 % variation", false,
         Wave(80, 60, With([](WaveRealism& r) { r.jitter = 0.2; })), 0.85},
        {"ten motion bursts a minute", false,
         Wave(72, 60, With([](WaveRealism& r) { r.motionPerMinute = 10; })), 0.75},
    };
    std::printf("%-46s %8s %10s %10s %12s %10s\n", "recording", "windows", "robust<=5", "confident",
                "trusted>10", "rule<=5");
    for (const Case& c : cases) {
        const Score s = Evaluate(Record(c.wave, c.is16Bit, 300, c.gainSteps), c.is16Bit);
        std::printf("%-46s %8d %9.1f%% %9.1f%% %12d %9.1f%%\n", c.name, s.windows,
                    100 * s.Share(s.within5), 100 * s.Share(s.confident), s.confidentOff10,
                    100 * s.DescribedShare());
        EXPECT_GE(s.Share(s.within5), c.minWithin5) << c.name;
        EXPECT_EQ(s.confidentOff10, 0) << c.name;
    }
}

}  // namespace
}  // namespace orv
