#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/trace.h"
#include "pulse/analysis/gain_rules.h"
#include "pulse/analysis/pulse_analysis.h"
#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

using Sent = test::FakeSender::Sent;
using Hint = test::FakeHint::Hint;

struct RuleCase {
    int max, min;
    int gain;
    bool inRange;
    int dg, db;
};

GainSettings Settings(int gain) { return {gain, 10, 0}; }

TEST(GainRules, SixteenBit) {
    const RuleCase cases[] = {
        {250, 20, 3, true, 0, 0},     // amp 230
        {216, 16, 3, true, 0, 0},     // amp 200 at the lower rail limit
        {480, 300, 3, false, 1, 0},   // amp 180 but min above 256
        {200, 100, 3, false, 2, 0},   // amp 100
        {100, 30, 3, false, 3, 0},    // amp 70
        {80, 20, 3, false, 4, 0},     // amp 60
        {500, 10, 3, false, -2, 0},   // clipped at both rails
        {500, 401, 3, false, -2, 0},  // pressed against the top
        {90, 10, 3, false, 2, 0},     // small and clipped at the bottom
        {300, 10, 3, false, -1, 0},   // clipped at the bottom only
        {495, 200, 3, false, -1, 0},  // clipped at the top only
    };
    for (const RuleCase& c : cases) {
        const GainDecision d = DecideGain16({c.max, c.min});
        EXPECT_EQ(d.inRange, c.inRange) << c.max << "/" << c.min;
        EXPECT_EQ(d.dg, c.dg) << c.max << "/" << c.min;
        EXPECT_EQ(d.db, 0);
    }
}

TEST(GainRules, EightBitGainOnly) {
    const RuleCase cases[] = {
        {250, 20, 5, false, -2, 0},  // touches the top
        {250, 20, 4, false, -1, 0},  // ... one step only at gain 4 or less
        {200, 7, 3, false, -1, 0},   // touches the bottom
        {228, 128, 3, true, 0, 0},   // amp 100
        {230, 130, 3, false, 1, 0},  // amp 100, min above 128
        {230, 130, 10, true, 0, 0},  // ... in range at the maximum gain
        {100, 40, 10, true, 0, 0},   // amp 60 at the maximum gain
        {99, 40, 10, false, 2, 0},   // amp 59
        {101, 20, 3, false, 1, 0},   // amp 81
        {100, 20, 3, false, 2, 0},   // amp 80
        {70, 20, 3, false, 3, 0},    // amp 50
    };
    for (const RuleCase& c : cases) {
        const GainDecision d = DecideGain8({c.max, c.min}, Settings(c.gain));
        EXPECT_EQ(d.inRange, c.inRange) << c.max << "/" << c.min << " gain " << c.gain;
        EXPECT_EQ(d.dg, c.dg) << c.max << "/" << c.min << " gain " << c.gain;
        EXPECT_EQ(d.db, 0);
    }
}

TEST(GainRules, EightBitWithBaseline) {
    const RuleCase cases[] = {
        {228, 128, 3, true, 0, 0},     // amp 100, low enough
        {160, 100, 10, true, 0, 0},    // amp 60 at the maximum gain
        {250, 100, 3, false, 0, -1},   // amp 150 over the top: baseline down
        {250, 10, 3, false, -1, 0},    // amp 240: gain down
        {250, 10, 0, false, -1, -1},   // ... at gain 0 the baseline goes down too
        {250, 5, 3, false, -1, 1},     // amp 245 clipped at the bottom: baseline up
        {100, 5, 3, false, 0, 1},      // small, below the bottom line
        {100, 8, 3, false, 0, -1},     // small, on the bottom line
        {247, 200, 3, false, 0, -2},   // small, on the top line, high baseline
        {150, 60, 3, false, 1, 0},     // amp 90
        {150, 85, 3, false, 2, -1},    // amp 65, baseline above 80
        {170, 130, 3, false, 4, -2},   // amp 40, baseline above 128
        {245, 240, 3, false, -2, -1},  // flat near the top
        {120, 5, 10, false, 0, 1},     // amp 115 at the maximum, below the bottom line
    };
    for (const RuleCase& c : cases) {
        const GainDecision d = DecideGain8WithBase({c.max, c.min}, {c.gain, 10, 1});
        const std::string at = std::to_string(c.max) + "/" + std::to_string(c.min);
        EXPECT_EQ(d.inRange, c.inRange) << at;
        EXPECT_EQ(d.dg, c.dg) << at;
        EXPECT_EQ(d.db, c.db) << at;
    }
}

// The analysis wired to in-memory dialog parts; commands record the value they would carry.
class GainTest : public ::testing::Test {
  protected:
    GainTest() {
        sender_.valueOf = [this](char code) { return code == '4' ? a_.Gain : a_.Baseline; };
        controls_.autoAdjust = true;
    }

    // A ring whose block at gainMark runs between min and max (a slow triangle).
    int Step(int min, int max, bool is16Bit = false) {
        SampleRing ring;
        for (int i = 0; i < kGainBlock; ++i) {
            const int phase = i % 200;
            const int up = phase <= 100 ? phase : 200 - phase;
            ring.Append(static_cast<WaveSample>(min + (max - min) * up / 100));
        }
        return a_.AutoAdjustGain(ring, is16Bit);
    }

    TraceCapture trace_;
    test::FakeView view_;
    test::FakeSender sender_;
    test::FakeControls controls_;
    test::FakeHint hint_;
    CPulseAnalysis a_{{view_, sender_, controls_, hint_}, ""};
};

TEST_F(GainTest, SetGainClampsAndAlwaysSends) {
    struct Case {
        int gain, request;
        bool ok;
        int after;
    };
    const Case cases[] = {
        {3, 5, true, 5},   {2, -1, true, 0},    {0, -1, false, 0},
        {8, 12, true, 10}, {10, 11, false, 10},
    };
    for (const Case& c : cases) {
        a_.Gain = c.gain;
        sender_.sent.clear();
        EXPECT_EQ(a_.SetGain(c.request), c.ok) << c.gain << " -> " << c.request;
        EXPECT_EQ(a_.Gain, c.after);
        EXPECT_EQ(sender_.sent, (std::vector<Sent>{{'4', c.after}}));
        EXPECT_EQ(controls_.gainShown, c.after);
    }
    EXPECT_TRUE(hint_.hints.empty());
}

TEST_F(GainTest, GainSpinStepsAndHints) {
    const std::string max(kMaxGainWarning), min(kMinGainWarning), mon(kMonitoringHint);
    struct Case {
        int gain, delta, after;
        Hint hint;
    };
    const Case cases[] = {
        {9, 1, 10, {max, 5, max}}, {10, 1, 10, {max, 5, max}},  // again, and 10 is sent again
        {1, -1, 0, {min, 5, min}}, {0, -1, 0, {min, 5, min}},
        {5, 1, 6, {mon, 0, ""}},   {5, 0, 4, {mon, 0, ""}},  // only a positive change steps up
    };
    for (const Case& c : cases) {
        a_.Gain = c.gain;
        sender_.sent.clear();
        hint_.hints.clear();
        EXPECT_EQ(a_.OnGainSpin(c.delta), 0);
        EXPECT_EQ(a_.Gain, c.after) << c.gain << " " << c.delta;
        EXPECT_EQ(sender_.sent, (std::vector<Sent>{{'4', c.after}}));
        EXPECT_EQ(hint_.hints, std::vector<Hint>{c.hint}) << c.gain << " " << c.delta;
    }
}

TEST_F(GainTest, BaselineSpinStaysWithinItsRangeWithoutHints) {
    a_.OnBaselineSpin(1);  // MaxBase 0: nothing can move, the command still goes out
    a_.MaxBase = 3;
    a_.OnBaselineSpin(1);
    a_.OnBaselineSpin(-1);
    a_.OnBaselineSpin(-1);
    EXPECT_EQ(sender_.sent, (std::vector<Sent>{{'5', 0}, {'5', 1}, {'5', 0}, {'5', 0}}));
    EXPECT_EQ(controls_.baselineShown, 0);
    EXPECT_TRUE(hint_.hints.empty());
}

TEST_F(GainTest, AutoAdjustAppliesTheRuleOfTheSampleMode) {
    const std::string weak(kWeakWaveWarning), strong(kStrongWaveWarning), mon(kMonitoringHint);
    struct Case {
        const char* name;
        bool is16Bit;
        int baseAuto, gain, maxBase, baseline;
        int min, max;
        int answer;
        std::vector<Sent> sent;
        std::vector<Hint> hints;
    };
    const Case cases[] = {
        {"8-bit weak wave", 0, 0, 3, 0, 0, 20, 70, -1, {{'4', 6}}, {}},
        {"8-bit in range", 0, 0, 3, 0, 0, 20, 150, 0, {}, {}},
        {"8-bit top touched at gain 5", 0, 0, 5, 0, 0, 20, 250, -1, {{'4', 3}}, {}},
        {"8-bit top touched at gain 0", 0, 0, 0, 0, 0, 20, 250, -1, {{'4', 0}}, {{strong, 5, mon}}},
        {"8-bit weak at the maximum", 0, 0, 10, 0, 0, 100, 140, -1, {{'4', 10}}, {{weak, 5, mon}}},
        {"16-bit in range", 1, 0, 3, 0, 0, 20, 250, 0, {}, {}},
        {"16-bit raised baseline", 1, 0, 3, 0, 0, 300, 480, -1, {{'4', 4}}, {}},
        {"16-bit small at the bottom", 1, 0, 3, 0, 0, 10, 90, -1, {{'4', 5}}, {}},
        {"16-bit bottom clipped", 1, 0, 3, 0, 0, 10, 300, -1, {{'4', 2}}, {}},
        {"baseline rule, gain wins", 0, 1, 3, 5, 2, 85, 150, -1, {{'4', 5}}, {}},
        {"baseline rule, baseline down", 0, 1, 3, 5, 2, 100, 250, -1, {{'5', 1}}, {}},
        {"baseline rule, MaxBase 0", 0, 1, 3, 0, 0, 100, 250, -1, {{'5', 0}}, {{weak, 5, mon}}},
    };
    for (const Case& c : cases) {
        a_.Gain = c.gain;
        a_.MaxBase = c.maxBase;
        a_.Baseline = c.baseline;
        a_.BaseAutoAdjust = c.baseAuto;
        sender_.sent.clear();
        hint_.hints.clear();
        EXPECT_EQ(Step(c.min, c.max, c.is16Bit), c.answer) << c.name;
        EXPECT_EQ(sender_.sent, c.sent) << c.name;
        EXPECT_EQ(hint_.hints, c.hints) << c.name;
        EXPECT_EQ(view_.amplitudes.back(), c.max - c.min) << c.name;
    }
}

TEST_F(GainTest, WithAutomaticAdjustmentOffOnlyTheFiguresAreRefreshed) {
    controls_.autoAdjust = false;
    a_.pulseRate.prHistory = {70.0f, 71.4f};
    a_.pulseRate.historyIndex = 1;
    EXPECT_EQ(Step(0, 20), 0);  // clipped at the bottom, yet nothing changes
    EXPECT_EQ(view_.amplitudes, std::vector<int>{20});
    EXPECT_EQ(view_.rates, std::vector<int>{71});  // mean 70.7, rounded
    EXPECT_TRUE(sender_.sent.empty());
    EXPECT_EQ(a_.Gain, 3);
}

TEST_F(GainTest, TheBlockFeedsThePulseRateHistory) {
    // Peaks at 100 and 300 of the block: 200 samples apart, 60 per minute.
    Step(20, 150);
    EXPECT_EQ(a_.pulseRate.historyIndex, 0);
    EXPECT_EQ(view_.rates, std::vector<int>{60});
    EXPECT_EQ(a_.pulseRate.lastPeakPos, 300 - 430);
}

}  // namespace
}  // namespace orv
