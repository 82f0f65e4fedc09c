#include "pulse/analysis/wave_quality.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

using Samples = std::vector<WaveSample>;

// Straight lines through the given (index, value) points, one sample per index.
Samples Polyline(const std::vector<std::pair<int, int>>& pts) {
    Samples s;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const auto [x0, y0] = pts[k];
        const auto [x1, y1] = pts[k + 1];
        for (int x = x0; x < x1; ++x)
            s.push_back(static_cast<WaveSample>(y0 + (y1 - y0) * (x - x0) / (x1 - x0)));
    }
    s.push_back(static_cast<WaveSample>(pts.back().second));
    return s;
}

// cycles pulses: each rises by height over 8 samples from trough to peak, then falls back
// over the rest of period. Peaks at 10, 10 + period, ...
Samples Pulses(int cycles, int trough, int height, int period = 160) {
    std::vector<std::pair<int, int>> pts{{0, trough + 10}, {2, trough}};
    for (int c = 0; c < cycles; ++c) {
        const int peak = 10 + c * period;
        pts.push_back({peak, trough + height});
        pts.push_back({peak + period - 8, trough});
    }
    return Polyline(pts);
}

struct Judged {
    bool good;
    test::FakeView view;
};

// Places samples in a ring as its analysis window, starting at cell start, and judges it.
Judged CheckAt(const Samples& s, bool is16Bit, int start = 0) {
    SampleRing ring;
    for (int i = 0; i < start; ++i) ring.Append(0);
    ring.windowStart = ring.write;
    for (WaveSample v : s) ring.Append(v);
    ring.windowEnd = ring.write;
    Judged j{false, {}};
    j.good = CheckWaveQuality(ring, is16Bit, j.view);
    return j;
}

TEST(WaveQuality, LowAndRiseThresholdsByMode) {
    struct Case {
        const char* name;
        int is16Bit, trough, height;
        bool good;
    };
    const Case cases[] = {
        {"8-bit, troughs at 99, rise 61", 0, 99, 61, true},
        {"8-bit, troughs at 100 never pass", 0, 100, 61, false},
        {"8-bit, a rise of exactly 60 confirms no trough", 0, 99, 60, false},
        {"16-bit, troughs at 199, rise 101", 1, 199, 101, true},
        {"16-bit, troughs at 200 never pass", 1, 200, 101, false},
        {"16-bit, a rise of exactly 100 confirms no trough", 1, 199, 100, false},
    };
    for (const Case& c : cases) {
        const Judged j = CheckAt(Pulses(3, c.trough, c.height), c.is16Bit);
        EXPECT_EQ(j.good, c.good) << c.name;
        EXPECT_EQ(j.view.rates, c.good ? std::vector<int>{75} : std::vector<int>{}) << c.name;
    }
}

TEST(WaveQuality, ThreeCyclesPassWithTheirRateTwoDoNot) {
    const Samples three = Pulses(3, 50, 100);
    const Judged good = CheckAt(three, 0);
    EXPECT_TRUE(good.good);
    EXPECT_EQ(good.view.frozen, std::vector<bool>{true});
    EXPECT_EQ(good.view.shown, three);
    EXPECT_EQ(good.view.rates, std::vector<int>{75});  // peaks at 10, 170, 330

    const Judged two = CheckAt(Pulses(2, 50, 100), 0);
    EXPECT_FALSE(two.good);
    EXPECT_EQ(two.view.frozen, std::vector<bool>{true});  // frozen on the window all the same
    EXPECT_EQ(two.view.setSamplesCalls, 1);
    EXPECT_TRUE(two.view.rates.empty());
}

TEST(WaveQuality, RateIsRoundedMeanOfPeakDistances) {
    // Peaks 10, 150, 310: 12000/140 = 85.71 and 12000/160 = 75, mean 80.36, shown as 80.
    const Samples s = Polyline(
        {{0, 60}, {2, 50}, {10, 150}, {142, 50}, {150, 150}, {302, 50}, {310, 150}, {460, 50}});
    const WaveJudgement j = JudgeWave(s.data(), static_cast<int>(s.size()), 0);
    EXPECT_EQ(j.pairs, 3);
    EXPECT_EQ(j.rate, 80);
}

TEST(WaveQuality, FallsThatNeverDropFarEnoughGiveNoPairs) {
    // A staircase: troughs at 50, 70 and 90 are each confirmed by a rise of 70, but every fall
    // is only 50, so no peak is ever confirmed.
    const Samples s = Polyline({{0, 60},
                                {2, 50},
                                {10, 120},
                                {20, 70},
                                {28, 140},
                                {38, 90},
                                {46, 160},
                                {56, 110},
                                {64, 180},
                                {74, 130}});
    EXPECT_EQ(JudgeWave(s.data(), static_cast<int>(s.size()), 0).pairs, 0);
}

TEST(WaveQuality, OnlyTheFirstTwentyPairsCount) {
    // 21 cycles 80 samples apart (150 per minute), then faster ones that must not count.
    std::vector<std::pair<int, int>> pts{{0, 60}, {2, 50}};
    int peak = 10;
    for (int c = 0; c < 26; ++c) {
        const int period = c < 21 ? 80 : 40;
        pts.push_back({peak, 150});
        pts.push_back({peak + period - 8, 50});
        peak += period;
    }
    const Samples s = Polyline(pts);
    ASSERT_LT(s.size(), 2048u);
    const WaveJudgement j = JudgeWave(s.data(), static_cast<int>(s.size()), 0);
    EXPECT_EQ(j.pairs, 20);
    EXPECT_EQ(j.rate, 150);
}

TEST(WaveQuality, WindowWrapsAtTheEndOfTheRing) {
    const Samples s = Pulses(3, 50, 100);
    const Judged j = CheckAt(s, 0, 1900);  // runs from cell 1900 over the end to cell 333
    EXPECT_TRUE(j.good);
    EXPECT_EQ(j.view.shown, s);
    EXPECT_EQ(j.view.rates, std::vector<int>{75});
}

TEST(WaveQuality, EqualStartAndEndMeanTheWholeRing) {
    SampleRing ring;
    for (int i = 0; i < 3000; ++i) ring.Append(static_cast<WaveSample>(i % 500));
    ring.windowStart = ring.windowEnd = 700;
    test::FakeView view;
    CheckWaveQuality(ring, 1, view);
    ASSERT_EQ(view.shown.size(), 2048u);
    for (size_t k = 0; k < view.shown.size(); ++k) {
        ASSERT_EQ(view.shown[k], ring.At(static_cast<int>((700 + k) % 2048))) << k;
    }
}

}  // namespace
}  // namespace orv
