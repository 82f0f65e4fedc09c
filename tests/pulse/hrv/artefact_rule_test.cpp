// The artefact rule on interval series with one artefact each: which intervals it flags, and
// that every beat comes out once, in order, with the signal's own verdicts kept.
#include "pulse/hrv/artefact_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace orv {
namespace {

struct Judged : IBeatSink {
    std::vector<HrvBeat> got;
    void OnBeat(const HrvBeat& b) override { got.push_back(b); }
};

// 60 resting intervals around 850 ms (breathing swing and noise), then `odd`, then 30 more.
std::vector<double> Series(const std::vector<double>& odd) {
    std::mt19937 rng(5);
    std::normal_distribution<double> n01(0, 1);
    std::vector<double> ms;
    for (int i = 0; i < 90; ++i) {
        if (i == 60) ms.insert(ms.end(), odd.begin(), odd.end());
        ms.push_back(850 + 30 * std::sin(i * 1.3) + 10 * n01(rng));
    }
    return ms;
}

std::vector<HrvBeat> Judge(const std::vector<double>& ms, int signalAt = -1) {
    Judged out;
    CArtefactRule rule(out);
    HrvBeat b{0.5, 0, BeatFlag::Normal};
    rule.Add(b);
    for (size_t i = 0; i < ms.size(); ++i) {
        b.intervalMs = ms[i];
        b.timeS += ms[i] / 1000;
        b.flag = static_cast<int>(i) == signalAt ? BeatFlag::Clipped : BeatFlag::Normal;
        rule.Add(b);
    }
    rule.Finish();
    return out.got;
}

TEST(ArtefactRule, FlagsEachKindOfArtefactAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<double> odd;  // inserted at interval 60 (beat 61)
        std::vector<BeatFlag> flags;
    };
    const Case cases[] = {
        {"a premature beat and its compensatory pause",
         {510, 1190},
         {BeatFlag::Ectopic, BeatFlag::Ectopic}},
        {"a missed beat: twice the usual interval", {1700}, {BeatFlag::Missed}},
        {"an extra beat splitting an interval", {330, 520}, {BeatFlag::Extra, BeatFlag::Extra}},
        {"nothing odd", {}, {}},
    };
    for (const Case& c : cases) {
        const auto beats = Judge(Series(c.odd));
        ASSERT_EQ(beats.size(), 91 + c.odd.size()) << c.what;
        for (size_t i = 0; i < beats.size(); ++i) {
            const size_t k = i - 61;
            const BeatFlag want = i >= 61 && k < c.flags.size() ? c.flags[k] : BeatFlag::Normal;
            EXPECT_EQ(FlagName(beats[i].flag), FlagName(want)) << c.what << ", beat " << i;
        }
    }
}

TEST(ArtefactRule, KeepsSignalVerdictsAndTheOrderOfBeats) {
    const auto ms = Series({});
    const auto beats = Judge(ms, 40);
    ASSERT_EQ(beats.size(), ms.size() + 1);
    double t = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        EXPECT_GT(beats[i].timeS, t);
        t = beats[i].timeS;
        EXPECT_EQ(beats[i].intervalMs, i ? ms[i - 1] : 0) << "beat " << i;
        if (i == 41) {
            EXPECT_EQ(FlagName(beats[i].flag), "clipped");
        }
    }
}

TEST(ArtefactRule, HandsOnBeatsFiveIntervalsLateAndTheRestAtFinish) {
    Judged out;
    CArtefactRule rule(out);
    HrvBeat b{0.5, 0, BeatFlag::Normal};
    rule.Add(b);
    for (int i = 0; i < 20; ++i) {
        b.intervalMs = 800 + (i % 3) * 10;
        b.timeS += 0.8;
        rule.Add(b);
    }
    // The interval judged last (the 15th) may still mark the one before it.
    EXPECT_EQ(out.got.size(), 15u);
    rule.Finish();
    EXPECT_EQ(out.got.size(), 21u);
}

}  // namespace
}  // namespace orv
