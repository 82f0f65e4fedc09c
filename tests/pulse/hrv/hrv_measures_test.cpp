// The HRV measures on small tables worked out by hand, the band powers on series of known
// power, and the rule that gives no figure for a stretch with too few trusted intervals.
#include "pulse/hrv/hrv_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace orv {
namespace {

// Beats from t = 1 s with the given intervals (ms) and flags; the first beat has no interval.
std::vector<HrvBeat> Beats(const std::vector<double>& ms, const std::vector<BeatFlag>& flags = {}) {
    std::vector<HrvBeat> beats{{1.0, 0, BeatFlag::Normal}};
    for (size_t i = 0; i < ms.size(); ++i) {
        HrvBeat b;
        b.timeS = beats.back().timeS + ms[i] / 1000.0;
        b.intervalMs = ms[i];
        b.flag = i < flags.size() ? flags[i] : BeatFlag::Normal;
        beats.push_back(b);
    }
    return beats;
}

const std::vector<double> kTable = {800, 820, 780, 840, 800, 760, 820, 800, 780, 820, 800};

TEST(HrvMeasures, HandWorkedTableGivesEveryTimeDomainMeasure) {
    const auto beats = Beats(kTable);
    const HrvFigures r = HrvOf(beats.data(), static_cast<int>(beats.size()), 0, 10.5);
    ASSERT_TRUE(r.trusted);
    EXPECT_EQ(r.intervals, 11);
    EXPECT_EQ(r.nn, 11);
    EXPECT_EQ(r.successive, 10);
    EXPECT_NEAR(r.meanNnMs, 8820.0 / 11, 1e-9);
    EXPECT_NEAR(r.meanHrBpm, 60000.0 * 11 / 8820, 1e-9);
    // Squared deviations from the mean add up to 5163.64; over n - 1 = 10.
    EXPECT_NEAR(r.sdnnMs, std::sqrt(5163.636363636 / 10), 1e-6);
    // Successive differences 20 -40 60 -40 -40 60 -20 -20 40 -20: squares add up to 15200.
    EXPECT_NEAR(r.rmssdMs, std::sqrt(15200.0 / 10), 1e-9);
    EXPECT_NEAR(r.pnn50Pct, 20.0, 1e-9);  // the two 60s
    // The differences average 0, so their variance is 15200 / 9; SD1^2 is half of it and
    // SD2^2 = 2 SDNN^2 - SD1^2.
    EXPECT_NEAR(r.sd1Ms, std::sqrt(15200.0 / 9 / 2), 1e-9);
    EXPECT_NEAR(r.sd2Ms, std::sqrt(2 * 516.3636363636 - 15200.0 / 18), 1e-6);
    EXPECT_FALSE(r.spectral);  // under two minutes
}

TEST(HrvMeasures, FlaggedIntervalIsLeftOutAndBreaksTheSuccessiveDifferences) {
    // The 1500 across a dropout is left out; 780 -> 840 is no successive pair, as the dropout
    // lies between them.
    const std::vector<double> ms = {800, 820, 780, 1500, 840, 800, 760, 820, 800, 780, 820, 800};
    std::vector<BeatFlag> flags(ms.size(), BeatFlag::Normal);
    flags[3] = BeatFlag::Dropout;
    const auto beats = Beats(ms, flags);
    const HrvFigures r = HrvOf(beats.data(), static_cast<int>(beats.size()), 0.9, 11.4);
    ASSERT_TRUE(r.trusted);
    EXPECT_EQ(r.intervals, 12);
    EXPECT_EQ(r.nn, 11);
    EXPECT_EQ(r.successive, 9);
    EXPECT_NEAR(r.meanNnMs, 8820.0 / 11, 1e-9);
    // The pairs left: 20 -40 | -40 -40 60 -20 -20 40 -20: squares 11600 over 9.
    EXPECT_NEAR(r.rmssdMs, std::sqrt(11600.0 / 9), 1e-9);
}

TEST(HrvMeasures, StretchWithTooFewTrustedIntervalsGivesNoFigure) {
    struct Case {
        const char* what;
        int flagged;     // of 12 intervals
        double windowS;  // over a stretch this long
        bool trusted;
    };
    const Case cases[] = {
        {"two flagged of twelve (17 %)", 2, 9.65, true},
        {"three flagged of twelve (25 %)", 3, 9.65, false},
        {"none flagged, but half the stretch holds no beat", 0, 20, false},
    };
    for (const Case& c : cases) {
        const std::vector<double> ms(12, 800);
        std::vector<BeatFlag> flags(12, BeatFlag::Normal);
        for (int i = 0; i < c.flagged; ++i)
            flags[static_cast<size_t>(3 * i + 1)] = BeatFlag::Ectopic;
        const auto beats = Beats(ms, flags);
        const HrvFigures r =
            HrvOf(beats.data(), static_cast<int>(beats.size()), 1.0, 1.0 + c.windowS);
        EXPECT_EQ(r.trusted, c.trusted) << c.what;
        if (!r.trusted) {
            EXPECT_EQ(r.rmssdMs, 0) << c.what;
        }
    }
}

TEST(HrvMeasures, BandPowersFindASineInItsBand) {
    // Intervals swinging by 30 ms at a frequency, sampled at uneven beat times over 5 minutes:
    // all the variance (30^2 / 2 = 450 ms^2) in the band of that frequency.
    for (const double hz : {0.1, 0.25}) {
        std::vector<double> t, v;
        for (double s = 0; s < 300; s += 0.8 + 0.1 * std::sin(s)) {
            t.push_back(s);
            v.push_back(800 + 30 * std::sin(2 * std::numbers::pi * hz * s));
        }
        double lf = 0, hf = 0;
        BandPowers(t.data(), v.data(), static_cast<int>(t.size()), lf, hf);
        const double in = hz < 0.15 ? lf : hf, out = hz < 0.15 ? hf : lf;
        EXPECT_NEAR(in, 450, 45) << hz << " Hz";
        EXPECT_LT(out, 20) << hz << " Hz";
    }
}

// Collects tiled windows.
struct Windows : IHrvSink {
    std::vector<HrvFigures> got;
    void OnWindow(const HrvFigures& f) override { got.push_back(f); }
};

TEST(HrvMeasures, TilesCoverTheRecordingAndTheSummaryItsWhole) {
    // 10 minutes of intervals alternating 790/810 ms: SDNN 10, RMSSD 20; LF and HF from the
    // two five-minute windows.
    Windows windows;
    CHrvTiles tiles(kHrvDefaultWindowS, windows);
    CHrvSummary summary;
    HrvBeat b{0.5, 0, BeatFlag::Normal};
    for (int i = 0; b.timeS < 600; ++i) {
        tiles.OnBeat(b);
        summary.OnBeat(b);
        b.intervalMs = i % 2 ? 790 : 810;
        b.timeS += b.intervalMs / 1000;
    }
    tiles.Finish(600);
    ASSERT_EQ(windows.got.size(), 10u);
    for (const HrvFigures& w : windows.got) {
        EXPECT_TRUE(w.trusted);
        EXPECT_NEAR(w.rmssdMs, 20, 1e-6);
        EXPECT_FALSE(w.spectral);
    }
    EXPECT_DOUBLE_EQ(windows.got[9].startS, 540);
    const HrvFigures all = summary.Figures(600);
    ASSERT_TRUE(all.trusted);
    EXPECT_NEAR(all.sdnnMs, 10, 0.05);
    EXPECT_NEAR(all.rmssdMs, 20, 1e-6);
    EXPECT_EQ(all.spectralWindows, 2);
    EXPECT_TRUE(all.spectral);
}

}  // namespace
}  // namespace orv
