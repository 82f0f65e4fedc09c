// Live heart-rate variability on kestrow's receive path, fed byte by byte as the sensor sends:
// off, nothing is computed or shown; on, "--" until the last minute is trusted, then the
// library's own figures of the same samples, refreshed at most once per beat or second, and
// "--" again once the signal is lost or sampling starts anew.
#include "kestrow/live_hrv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kestrow/live_path.h"
#include "tests/pulse/hrv/synthetic_pulse.h"

namespace orv {
namespace {

struct Listed : IBeatSink {
    std::vector<HrvBeat> got;
    void OnBeat(const HrvBeat& b) override { got.push_back(b); }
};

// 90 s at rest: a mean interval of 850 ms with breathing and slow swings, 12 ms of noise.
std::vector<int> Resting() { return test::Draw(test::RestingBeats(90), 90).samples; }

// What the library's own beat list and measures make of the same samples over [startS, endS).
HrvFigures LibraryFigures(const std::vector<int>& samples, size_t count, double startS,
                          double endS) {
    Listed out;
    CBeatList list(200, 255, out);
    list.Add(samples.data(), static_cast<int>(count));
    return HrvOf(out.got.data(), static_cast<int>(out.got.size()), startS, endS);
}

TEST(LiveHrv, OffComputesAndShowsNothing) {
    const std::vector<int> samples = Resting();
    test::LivePath live(false);
    for (int s : samples) live.Sample(s);
    EXPECT_EQ(live.hrvChanges, 0);
    EXPECT_FALSE(live.pipe.liveHrv().On());
    EXPECT_EQ(live.pipe.liveHrv().Text(), HrvText{});
    EXPECT_EQ(live.pipe.liveHrv().Figures().intervals, 0) << "no beat was listed";
}

// On or off, everything else on the path is the same: every sample recorded, the same PR text
// and robust estimate.
TEST(LiveHrv, LeavesRecordingAndTheRatesAsTheyAre) {
    const std::vector<int> samples = Resting();
    test::LivePath off(false), on(false);
    off.choice.SetRobust(true);
    on.choice.SetRobust(true);
    on.pipe.UseHrv(true);
    for (int s : samples) {
        off.Sample(s);
        on.Sample(s);
        ASSERT_EQ(on.prText, off.prText);
    }
    EXPECT_EQ(on.recorded, static_cast<long>(samples.size()));
    EXPECT_EQ(on.recorded, off.recorded);
    EXPECT_EQ(on.evaluations, off.evaluations);
    EXPECT_EQ(on.hrv.state, HrvText::State::Shown);
}

TEST(LiveHrv, DashesUntilTrustedThenTheLibrarysFigures) {
    const std::vector<int> samples = Resting();
    test::LivePath live(false);
    live.pipe.UseHrv(true);
    EXPECT_EQ(live.hrv.state, HrvText::State::Unsure) << "shown at once, nothing trusted";
    size_t firstShown = 0;
    long refreshes = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const long before = live.hrvChanges;
        live.Sample(samples[i]);
        refreshes += live.hrvChanges - before;
        if (!firstShown && live.hrv.state == HrvText::State::Shown) {
            firstShown = i + 1;
            // The first figures: the window's four fifths must be covered by normal intervals.
            const HrvFigures& f = live.pipe.liveHrv().Figures();
            EXPECT_GE(f.endS, 0.8 * CLiveHrv::kWindowS);
        }
    }
    ASSERT_GT(firstShown, 0u) << "trusted within 90 s";
    EXPECT_LT(refreshes, 90 + 110) << "at most once per beat or second";
    const HrvFigures& live60 = live.pipe.liveHrv().Figures();
    EXPECT_TRUE(live60.trusted);
    EXPECT_DOUBLE_EQ(live60.endS - live60.startS, CLiveHrv::kWindowS);
    const HrvFigures own = LibraryFigures(samples, samples.size(), live60.startS, live60.endS);
    EXPECT_EQ(live60.intervals, own.intervals);
    EXPECT_EQ(live60.nn, own.nn);
    EXPECT_DOUBLE_EQ(live60.rmssdMs, own.rmssdMs);
    EXPECT_DOUBLE_EQ(live60.sdnnMs, own.sdnnMs);
    EXPECT_EQ(live.hrv.rmssdMs, std::lround(own.rmssdMs));
    EXPECT_EQ(live.hrv.sdnnMs, std::lround(own.sdnnMs));
    // The window ends at the newest judged beat, a few beats behind the newest sample.
    EXPECT_GT(live60.endS, 90 - CLiveHrv::kLateS);
}

TEST(LiveHrv, DashesAgainWhenTheSignalIsLostOrSamplingStartsAnew) {
    const std::vector<int> samples = Resting();
    for (const bool restart : {false, true}) {
        test::LivePath live(false);
        live.pipe.UseHrv(true);
        for (int s : samples) live.Sample(s);
        ASSERT_EQ(live.hrv.state, HrvText::State::Shown);
        if (restart) {
            live.Reply(kCmdStart);
        } else {
            // The finger off the sensor: samples at 0, no beat judged any more.
            for (int i = 0; i < 30 * 200; ++i) live.Sample(0);
        }
        EXPECT_EQ(live.hrv.state, HrvText::State::Unsure) << (restart ? "restart" : "lost");
        live.pipe.UseHrv(false);
        EXPECT_EQ(live.hrv.state, HrvText::State::Hidden);
    }
}

}  // namespace
}  // namespace orv
