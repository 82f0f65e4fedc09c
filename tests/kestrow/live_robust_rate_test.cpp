// The robust pulse-rate estimate on kestrow's receive path: the figures of kestrow-offline on
// the same samples, window by window, and what the PR text shows with the choice on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/kestrow/live_path.h"
#include "tests/pulse/estimate/recordings.h"
#include "tests/pulse/fake_dialog.h"
#include "tools/kestrow_offline/offline_run.h"
#include "wave/pulse_rate_text.h"

namespace orv {
namespace {

using test::LivePath;

WaveSettings Wave(double bpm, void (*change)(WaveRealism&) = nullptr) {
    WaveSettings w;
    w.bpm = bpm;
    w.real = WaveRealism::Typical();
    if (change) change(w.real);
    return w;
}

// The sensor's samples through the live path, and the file of the same samples through the
// offline tool: at the end of every 430-sample block both estimates must agree exactly. They
// run the same code over the same samples and the same window (1720 samples at 200/s), so any
// difference would be a sample lost or added on the receive path, or a window misplaced.
TEST(LiveRobustRate, GivesTheOfflineFiguresWindowByWindow) {
    struct Case {
        const char* name;
        bool is16Bit;
        WaveSettings wave;
        bool gainSteps = false;
    } cases[] = {
        {"steady 72 bpm, 8-bit", false, Wave(72)},
        {"gain steps while sampling, 16-bit with spikes, 90 bpm", true, Wave(90), true},
        {"strong second wave, 70 bpm", false, Wave(70, [](WaveRealism& r) { r.secondWave = 0.9; })},
        {"motion bursts, 16-bit, 64 bpm", true,
         Wave(64, [](WaveRealism& r) { r.motionPerMinute = 6; })},
    };
    for (const Case& c : cases) {
        const test::Recording rec = test::Record(c.wave, c.is16Bit, 120, c.gainSteps);
        OfflineOptions options;
        options.is16Bit = c.is16Bit;
        options.autoGain = false;
        options.autoStop = false;
        std::ostringstream text;
        const OfflineResult offline = RunOffline(rec.samples, options, text);

        LivePath live(c.is16Bit);
        size_t block = 0;
        int trusted = 0;
        std::int64_t lastEvaluation = 0, longestGap = 0;
        for (size_t i = 0; i < rec.samples.size(); ++i) {
            const long before = live.evaluations;
            live.Sample(rec.samples[i]);
            const auto n = static_cast<std::int64_t>(i + 1);
            if (live.evaluations != before) {
                longestGap = std::max(longestGap, n - lastEvaluation);
                lastEvaluation = n;
            }
            if (block == offline.blocks.size() || offline.blocks[block].endSample != n) continue;
            const WindowRate& want = offline.blocks[block++].robust;
            const WindowRate got = live.pipe.robustRate().Rate();
            ASSERT_EQ(got.bpm, want.bpm) << c.name << ", block " << block;
            EXPECT_EQ(got.intervals, want.intervals) << c.name << ", block " << block;
            EXPECT_EQ(got.agreeing, want.agreeing) << c.name << ", block " << block;
            EXPECT_EQ(got.confident, want.confident) << c.name << ", block " << block;
            trusted += got.confident;
        }
        EXPECT_EQ(block, offline.blocks.size()) << c.name;
        EXPECT_GT(block, 50u) << c.name;
        EXPECT_GT(trusted, static_cast<int>(block) / 2) << c.name;
        EXPECT_EQ(live.recorded, static_cast<long>(rec.samples.size())) << c.name;
        EXPECT_LE(longestGap, 50) << c.name << ": evaluated at least every quarter second";
    }
}

// At every sample rate the sensor offers: "--" from the start until the window is trusted,
// then the rate; "--" again within a window once the beats stop.
TEST(LiveRobustRate, DashesUntilTrustedThenTheRateThenDashesWhenTheBeatsStop) {
    for (int rateHz : {200, 250, 400, 500}) {
        LivePath live(false, rateHz);
        live.choice.SetRobust(true);
        EXPECT_EQ(live.prText, kPulseRateUnsure) << rateHz;
        WaveSettings steady;  // the simulator's plain wave: 72 bpm, no drift
        steady.bpm = 72;
        CPulseWave wave(steady);
        int firstTrusted = -1;
        for (int i = 0; i < 30 * rateHz; ++i) {
            live.Sample(wave.Next(rateHz, kReferenceGain, 0, false));
            if (firstTrusted < 0 && live.prText > 0) firstTrusted = i;
            if (firstTrusted < 0) {
                ASSERT_EQ(live.prText, kPulseRateUnsure) << rateHz << " Hz, sample " << i;
            }
        }
        EXPECT_GT(firstTrusted, 3 * rateHz) << rateHz << " Hz: four intervals come first";
        EXPECT_LT(firstTrusted, 10 * rateHz) << rateHz;
        EXPECT_NEAR(live.prText, 72, 1) << rateHz;
        int lost = -1;
        for (int i = 0; i < 10 * rateHz && lost < 0; ++i) {
            live.Sample(100);
            if (live.prText == kPulseRateUnsure) lost = i;
        }
        EXPECT_GE(lost, 0) << rateHz << " Hz: trust is lost without beats";
        EXPECT_LE(lost, live.pipe.robustRate().Window() + rateHz / 4) << rateHz;
        // A new start forgets the old beats at once.
        live.Reply(kCmdStart);
        EXPECT_EQ(live.pipe.robustRate().Samples(), 0) << rateHz;
    }
}

WindowRate Robust(double bpm, bool confident) {
    WindowRate r;
    r.bpm = bpm;
    r.confident = confident;
    return r;
}

// Off, the PR text is the analysis' own, call for call; on, the robust figure or "--", and the
// analysis' figures are kept for when it is switched off again.
TEST(PulseRateChoice, ShowsTheChosenFigure) {
    test::FakeView view;
    CPulseRateChoice choice(view);
    choice.SetPulseRate(70);
    choice.ShowRobustRate(Robust(71.6, true));
    choice.SetPulseRate(70);
    EXPECT_EQ(view.rates, (std::vector<int>{70, 70}));
    choice.SetRobust(true);
    EXPECT_EQ(view.rates.back(), 72);
    choice.SetPulseRate(65);
    choice.ShowRobustRate(Robust(71.9, true));
    EXPECT_EQ(view.rates.size(), 3u) << "nothing new to show";
    choice.ShowRobustRate(Robust(80.0, false));
    choice.ShowRobustRate(Robust(0, false));
    EXPECT_EQ(view.rates, (std::vector<int>{70, 70, 72, kPulseRateUnsure}));
    EXPECT_EQ(choice.Shown(), kPulseRateUnsure);
    EXPECT_EQ(choice.AnalysisRate(), 65);
    choice.SetRobust(false);
    EXPECT_EQ(view.rates.back(), 65);
    // Everything else reaches the view unchanged.
    choice.SetAmplitude(40);
    choice.SetFrozen(true);
    EXPECT_EQ(view.amplitudes, std::vector<int>{40});
    EXPECT_EQ(view.frozen, std::vector<bool>{true});
}

}  // namespace
}  // namespace orv
