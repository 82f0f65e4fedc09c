// The beat list against the simulator's ground truth: for every scenario of known beats (clean,
// a wrist, a weak 16-bit wave, ectopic and missed beats, dropouts, frozen and clipped stretches)
// sensor-sim writes ten minutes of samples and the true beats, kestrow-offline's run finds its
// beats, and both are compared: beats found (sensitivity, positive predictive value), the
// intervals the truth says are not normal left out, and the HRV of every 60-s window and of the
// whole recording against the same figures of the true beats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "pulse/hrv/hrv_measures.h"
#include "tests/tools/sensor_sim/truth_recordings.h"
#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

constexpr double kSeconds = 600;
constexpr double kMatchS = 0.05;  // a beat found this close to a true one is that beat

struct Truth {
    std::vector<HrvBeat> beats;  // every beat the heart made; not normal around an ectopic one
    std::vector<double> pulses;  // the beats with a pulse on the wave
    std::vector<std::pair<double, double>> stretches;  // dropout, flat or clipped: from, to
};

Truth ReadTruth(const std::string& path) {
    Truth t;
    const TruthFileRow* before = nullptr;
    const std::vector<TruthFileRow> rows = ReadTruthFile(path);
    for (const TruthFileRow& r : rows) {
        if (!r.IsBeat()) {
            t.stretches.emplace_back(r.timeS, r.timeS + r.intervalMs / 1000);
            continue;
        }
        // A beat without a pulse is still a normal beat of the heart.
        const bool normal = r.kind != "ectopic" && (!before || before->kind != "ectopic");
        t.beats.push_back({r.timeS, std::isnan(r.intervalMs) ? 0 : r.intervalMs,
                           normal ? BeatFlag::Normal : BeatFlag::Ectopic});
        if (r.kind != "missed") t.pulses.push_back(r.timeS);
        before = &r;
    }
    return t;
}

bool Near(const std::vector<double>& sorted, double t) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), t - kMatchS);
    return it != sorted.end() && *it < t + kMatchS;
}

struct Score {
    int pulses = 0, hit = 0, found = 0, spurious = 0;
    int cleanWindows = 0, shown = 0, rmssd5 = 0, sdnn5 = 0, meanNn5 = 0;
    double worstRmssd = 0, worstSdnn = 0, worstMeanNn = 0;  // of the windows shown, ms
    int truthNotNormal = 0, leftOut = 0;  // intervals the truth calls not normal; of them, flagged
    int spoilt = 0, spoiltFlagged = 0;    // found intervals over a missed beat or a bad stretch
    HrvFigures whole, truthWhole;
};

Score Compare(const Truth& truth, const std::vector<HrvBeat>& found) {
    Score s;
    const auto inStretch = [&](double t) {
        return std::any_of(truth.stretches.begin(), truth.stretches.end(),
                           [t](const auto& st) { return t > st.first - 1 && t < st.second + 1; });
    };
    std::vector<double> times;
    for (const HrvBeat& b : found) times.push_back(b.timeS);
    for (double t : truth.pulses) {
        if (t < 2 || t > kSeconds - 2 || inStretch(t)) continue;
        ++s.pulses;
        s.hit += Near(times, t);
    }
    for (double t : times) {
        if (t < 2 || t > kSeconds - 2 || inStretch(t)) continue;
        ++s.found;
        s.spurious += !Near(truth.pulses, t);
    }
    for (const HrvBeat& b : truth.beats) {
        if (!b.HasInterval() || b.IsNn() || !Near(times, b.timeS)) continue;
        ++s.truthNotNormal;
        const auto it = std::lower_bound(times.begin(), times.end(), b.timeS - kMatchS);
        s.leftOut += !found[static_cast<size_t>(it - times.begin())].IsNn();
    }
    for (const HrvBeat& b : found) {
        if (!b.HasInterval()) continue;
        const double from = b.timeS - b.intervalMs / 1000 + kMatchS, to = b.timeS - kMatchS;
        const bool overStretch =
            std::any_of(truth.stretches.begin(), truth.stretches.end(),
                        [&](const auto& st) { return st.first < to && st.second > from; });
        const bool overMissed =
            std::any_of(truth.beats.begin(), truth.beats.end(), [&](const HrvBeat& t) {
                return t.timeS > from && t.timeS < to && !Near(truth.pulses, t.timeS);
            });
        if (!overStretch && !overMissed) continue;
        ++s.spoilt;
        s.spoiltFlagged += !b.IsNn();
    }
    for (double end = 60; end <= kSeconds; end += 60) {
        const HrvFigures t =
            HrvOf(truth.beats.data(), static_cast<int>(truth.beats.size()), end - 60, end);
        const HrvFigures f = HrvOf(found.data(), static_cast<int>(found.size()), end - 60, end);
        if (!t.trusted) continue;
        ++s.cleanWindows;
        if (!f.trusted) continue;
        ++s.shown;
        const double dRmssd = std::abs(f.rmssdMs - t.rmssdMs),
                     dSdnn = std::abs(f.sdnnMs - t.sdnnMs);
        const double dMeanNn = std::abs(f.meanNnMs - t.meanNnMs);
        s.rmssd5 += dRmssd <= 5;
        s.sdnn5 += dSdnn <= 5;
        s.meanNn5 += dMeanNn <= 5;
        s.worstRmssd = std::max(s.worstRmssd, dRmssd);
        s.worstSdnn = std::max(s.worstSdnn, dSdnn);
        s.worstMeanNn = std::max(s.worstMeanNn, dMeanNn);
    }
    CHrvSummary all, reference;
    for (const HrvBeat& b : found) all.OnBeat(b);
    for (const HrvBeat& b : truth.beats) reference.OnBeat(b);
    s.whole = all.Figures(kSeconds);
    s.truthWhole = reference.Figures(kSeconds);
    return s;
}

TEST(HrvTruth, EveryScenarioOfKnownBeatsAgainstItsTruth) {
    const std::string dir = ::testing::TempDir() + "hrv_truth";
    std::filesystem::create_directories(dir);
    for (const TruthScenario& scenario : TruthScenarios()) {
        TruthRecording rec;
        ASSERT_TRUE(WriteTruthRecording(ORV_SENSOR_SIM, scenario, dir, kSeconds, rec))
            << scenario.name;
        std::vector<int> samples;
        std::string error;
        ASSERT_TRUE(ReadSampleFile(rec.record, samples, error)) << error;
        OfflineOptions options;
        options.autoStop = false;
        options.keepBlocks = false;
        options.hrv.keepBeats = true;
        std::ostringstream text;
        const OfflineResult run = RunOffline(samples, options, text);
        const Score s = Compare(ReadTruth(rec.truth), run.hrv.kept);
        std::printf(
            "%-8s beats: sensitivity %.2f %%, PPV %.2f %%; flagged: ectopic %d/%d, over a missed "
            "beat or bad stretch %d/%d; 60-s windows shown %d/%d, within 5 ms: RMSSD %d, SDNN %d, "
            "mean NN %d, worst %.1f / %.1f / %.1f ms; whole: SDNN %.1f (%.1f) RMSSD %.1f (%.1f) "
            "mean NN %.1f (%.1f)\n",
            scenario.name, 100.0 * s.hit / s.pulses, 100.0 * (s.found - s.spurious) / s.found,
            s.leftOut, s.truthNotNormal, s.spoiltFlagged, s.spoilt, s.shown, s.cleanWindows,
            s.rmssd5, s.sdnn5, s.meanNn5, s.worstRmssd, s.worstSdnn, s.worstMeanNn, s.whole.sdnnMs,
            s.truthWhole.sdnnMs, s.whole.rmssdMs, s.truthWhole.rmssdMs, s.whole.meanNnMs,
            s.truthWhole.meanNnMs);
        const std::string at = scenario.name;
        EXPECT_GE(s.hit, 0.99 * s.pulses) << at;
        EXPECT_LE(s.spurious, 0.01 * s.found) << at;
        EXPECT_EQ(s.leftOut, s.truthNotNormal) << at;
        // The simulator's clipped stretch starts with a step of the wave's middle: an interval
        // that reaches only its first tens of ms, before the wave gets to the rail, holds no
        // clipped sample and keeps its verdict.
        EXPECT_GE(s.spoiltFlagged, 0.95 * s.spoilt) << at;
        // A window may lose its figures to artefacts (its "--"), never show a wrong one: of
        // those shown, the goals for real recordings. Mean NN is the exception where dropouts
        // come every 40 s, on one phase of the intervals' 0.1-Hz swing: the intervals left out
        // around them shift the mean of what remains by a few ms.
        EXPECT_GE(s.shown, 0.8 * s.cleanWindows) << at;
        EXPECT_GE(s.rmssd5, 0.9 * s.shown) << at;
        EXPECT_GE(s.sdnn5, 0.95 * s.shown) << at;
        EXPECT_GE(s.meanNn5, (at == "dropouts" ? 0.75 : 0.98) * s.shown) << at;
        // No window shown is far off, whatever the share within 5 ms.
        EXPECT_LE(s.worstRmssd, 10) << at;
        EXPECT_LE(s.worstSdnn, 10) << at;
        EXPECT_LE(s.worstMeanNn, 10) << at;
        ASSERT_TRUE(s.whole.trusted) << at;
        EXPECT_NEAR(s.whole.sdnnMs, s.truthWhole.sdnnMs, 10) << at;
        EXPECT_NEAR(s.whole.rmssdMs, s.truthWhole.rmssdMs, 5) << at;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
