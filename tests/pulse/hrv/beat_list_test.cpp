// The beat list on pulse waves drawn with known beat times: where the beats are placed, which
// intervals are flagged around each kind of artefact, and the HRV of 60-s windows against the
// truth.
#include "pulse/hrv/beat_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pulse/estimate/beat_detector.h"
#include "pulse/hrv/hrv_measures.h"
#include "tests/pulse/hrv/synthetic_pulse.h"

namespace orv {
namespace {

using test::Draw;
using test::RestingBeats;

struct Listed : IBeatSink {
    std::vector<HrvBeat> got;
    void OnBeat(const HrvBeat& b) override { got.push_back(b); }
};

std::vector<HrvBeat> List(const std::vector<int>& samples, int rateHz = 200, int top = 255) {
    Listed out;
    CBeatList list(rateHz, top, out);
    list.Add(samples.data(), static_cast<int>(samples.size()));
    list.Finish();
    return out.got;
}

// The truth as a beat list: every interval normal.
std::vector<HrvBeat> TruthList(const std::vector<double>& peaksS) {
    std::vector<HrvBeat> beats;
    for (size_t i = 0; i < peaksS.size(); ++i)
        beats.push_back({peaksS[i], i ? 1000 * (peaksS[i] - peaksS[i - 1]) : 0, BeatFlag::Normal});
    return beats;
}

// How far the beats found lie from the true ones: the mean offset, the spread around it (ms),
// and how many true beats have none within 100 ms.
struct Placement {
    double biasMs = 0, spreadMs = 0;
    int unmatched = 0;
};
Placement Place(const std::vector<double>& truth, const std::vector<double>& found, double fromS,
                double toS) {
    Placement p;
    double sum = 0, squares = 0;
    int n = 0;
    for (double t : truth) {
        if (t < fromS || t > toS) continue;
        const auto it = std::lower_bound(found.begin(), found.end(), t);
        double best = 1e9;
        if (it != found.end()) best = *it - t;
        if (it != found.begin() && t - *(it - 1) < std::abs(best)) best = *(it - 1) - t;
        if (std::abs(best) > 0.1) {
            ++p.unmatched;
            continue;
        }
        sum += 1000 * best;
        squares += 1e6 * best * best;
        ++n;
    }
    if (n == 0) return p;
    p.biasMs = sum / n;
    p.spreadMs = std::sqrt(std::max(0.0, squares / n - p.biasMs * p.biasMs));
    return p;
}

std::vector<double> Times(const std::vector<HrvBeat>& beats) {
    std::vector<double> t;
    for (const HrvBeat& b : beats) t.push_back(b.timeS);
    return t;
}

// The band-passed peaks the detector alone gives: what beat times were before they were refined.
std::vector<double> DetectorTimes(const std::vector<int>& samples, int rateHz) {
    CBeatDetector d(rateHz);
    std::vector<double> t;
    for (int s : samples)
        if (d.Add(s)) t.push_back(static_cast<double>(d.LastBeat()) / rateHz);
    return t;
}

TEST(BeatList, PlacesBeatsCloseToTheWavesOwnPeak) {
    struct Case {
        const char* what;
        test::Look look;
    };
    const Case cases[] = {{"8-bit, 200 samples/s", {}},
                          {"16-bit, 500 samples/s", {500, 511, 120, 2.0}}};
    for (const Case& c : cases) {
        const auto truth = RestingBeats(180);
        const auto wave = Draw(truth, 180, c.look);
        const auto beats = List(wave.samples, c.look.rateHz, c.look.top);
        const Placement p = Place(wave.wavePeaksS, Times(beats), 2.0, 178.0);
        const Placement band =
            Place(wave.wavePeaksS, DetectorTimes(wave.samples, c.look.rateHz), 2.0, 178.0);
        std::printf(
            "%s: %zu beats, %+.1f ms +- %.2f ms from the wave's peaks (band-passed peaks "
            "%+.1f ms +- %.2f ms)\n",
            c.what, beats.size(), p.biasMs, p.spreadMs, band.biasMs, band.spreadMs);
        EXPECT_EQ(p.unmatched, 0) << c.what;
        // Against the wave's own peak: a steady lag (the top of a steep rise and a slow fall,
        // smoothed, leans towards the fall), half the band-passed peak's; and, what intervals
        // feel, less than half its spread beat to beat.
        EXPECT_LT(std::abs(p.biasMs), 0.6 * band.biasMs) << c.what;
        EXPECT_LT(p.spreadMs, 2.0) << c.what;
        EXPECT_LT(p.spreadMs, 0.5 * band.spreadMs) << c.what;
        const auto flagged = std::count_if(beats.begin() + 2, beats.end(),
                                           [](const HrvBeat& b) { return !b.IsNn(); });
        EXPECT_LE(flagged, 2) << c.what;
    }
}

// The 60-s windows of the beats found against the same windows of the true beats: how many
// were shown and how many of those lie within 5 ms of the truth.
struct WindowScore {
    int windows = 0, shown = 0, rmssd5 = 0, sdnn5 = 0, meanNn5 = 0;
    double worstRmssdMs = 0;
};
WindowScore Score(const std::vector<HrvBeat>& found, const std::vector<HrvBeat>& truth,
                  double seconds) {
    WindowScore s;
    for (double end = 60; end <= seconds; end += 60) {
        const HrvFigures t = HrvOf(truth.data(), static_cast<int>(truth.size()), end - 60, end);
        const HrvFigures f = HrvOf(found.data(), static_cast<int>(found.size()), end - 60, end);
        ++s.windows;
        if (!f.trusted) continue;
        ++s.shown;
        s.worstRmssdMs = std::max(s.worstRmssdMs, std::abs(f.rmssdMs - t.rmssdMs));
        s.rmssd5 += std::abs(f.rmssdMs - t.rmssdMs) <= 5;
        s.sdnn5 += std::abs(f.sdnnMs - t.sdnnMs) <= 5;
        s.meanNn5 += std::abs(f.meanNnMs - t.meanNnMs) <= 5;
    }
    return s;
}

TEST(BeatList, EveryMinutesHrvMatchesTheTruth) {
    struct Case {
        const char* what;
        double rsaMs, noiseMs;  // breathing swing and beat-to-beat noise of the intervals
    };
    const Case cases[] = {{"a resting heart", 30, 12}, {"a steady heart", 10, 3}};
    for (const Case& c : cases) {
        const double seconds = 900;
        const auto truth = RestingBeats(seconds, 850, c.rsaMs, 25, c.noiseMs, 11);
        const auto wave = Draw(truth, seconds);
        const WindowScore s = Score(List(wave.samples), TruthList(truth), seconds);
        const WindowScore band =
            Score(TruthList(DetectorTimes(wave.samples, 200)), TruthList(truth), seconds);
        std::printf(
            "%s: %d of %d windows shown; within 5 ms: RMSSD %d (worst %.1f ms), SDNN %d, "
            "mean NN %d; band-passed peaks: RMSSD %d (worst %.1f ms)\n",
            c.what, s.shown, s.windows, s.rmssd5, s.worstRmssdMs, s.sdnn5, s.meanNn5, band.rmssd5,
            band.worstRmssdMs);
        EXPECT_EQ(s.shown, s.windows) << c.what;
        EXPECT_EQ(s.rmssd5, s.shown) << c.what;
        EXPECT_EQ(s.sdnn5, s.shown) << c.what;
        EXPECT_EQ(s.meanNn5, s.shown) << c.what;
    }
}

// Every interval that overlaps an artefact is left out of the NN series, at least one with the
// artefact's own flag.
TEST(BeatList, FlagsEveryIntervalAnArtefactSpoils) {
    struct Case {
        const char* what;
        BeatFlag want;
    };
    const Case cases[] = {{"3 s at 0", BeatFlag::Dropout},
                          {"4 s clipped at the top", BeatFlag::Clipped},
                          {"2 s frozen at one value", BeatFlag::Flat},
                          {"a premature beat", BeatFlag::Ectopic},
                          {"a beat without a pulse", BeatFlag::Missed}};
    for (const Case& c : cases) {
        auto truth = RestingBeats(120, 850, 30, 25, 12, 4);
        // The artefact starts at 60 s, at the beat k there.
        const auto k =
            static_cast<size_t>(std::lower_bound(truth.begin(), truth.end(), 60.0) - truth.begin());
        // The stretch the artefact spoils: between the beats around an odd beat, or the
        // stretch of bad signal.
        double fromS = truth[k - 1], toS = truth[k + 1];
        auto drawn = truth;
        if (c.want == BeatFlag::Ectopic) drawn[k] = truth[k - 1] + 0.6 * (truth[k] - truth[k - 1]);
        if (c.want == BeatFlag::Missed) drawn.erase(drawn.begin() + static_cast<long>(k));
        auto wave = Draw(drawn, 120);
        const double lengthS = c.want == BeatFlag::Dropout ? 3 : c.want == BeatFlag::Flat ? 2 : 4;
        if (c.want == BeatFlag::Dropout) test::Hold(wave, 60, 63, 0);
        if (c.want == BeatFlag::Flat) test::Hold(wave, 60, 62, 140);
        if (c.want == BeatFlag::Clipped) test::Clip(wave, 60, 64, 120);
        if (c.want == BeatFlag::Dropout || c.want == BeatFlag::Flat || c.want == BeatFlag::Clipped)
            fromS = 60, toS = 60 + lengthS;
        const auto beats = List(wave.samples);
        int spoilt = 0, flaggedElsewhere = 0;
        for (const HrvBeat& b : beats) {
            if (!b.HasInterval()) continue;
            const double start = b.timeS - b.intervalMs / 1000;
            // Beats are placed a little after the true peaks: 50 ms keeps clear of the ends.
            const bool touches = b.timeS > fromS + 0.05 && start < toS - 0.05;
            if (touches) {
                EXPECT_FALSE(b.IsNn()) << c.what << ": interval ending at " << b.timeS;
                if (b.flag == c.want) ++spoilt;
            } else if (!b.IsNn()) {
                // Around a stretch where the wave came back the detector may take a step for a
                // beat: the rule catches that interval, close to the stretch.
                // The detector's first beat comes while its filter settles: the rule catches it.
                if (b.timeS > 3 && (b.timeS < fromS - 3 || start > toS + 3)) ++flaggedElsewhere;
            }
        }
        EXPECT_GE(spoilt, 1) << c.what;
        // The rule now and then takes a normal interval for an artefact (a few in a thousand
        // on these waves); never many.
        EXPECT_LE(flaggedElsewhere, 2) << c.what;
    }
}

// Half an hour with the artefacts of a real recording: an ectopic beat every 45 beats, a beat
// without a pulse every 200, three dropouts and two clipped stretches. The truth is every beat
// the heart made, the intervals around its ectopic beats excluded.
TEST(BeatList, HrvOfARecordingWithArtefactsMatchesTheTruth) {
    const double seconds = 1800;
    const auto heart = RestingBeats(seconds, 850, 30, 25, 8, 21);
    auto drawn = heart;
    auto truth = TruthList(heart);
    std::vector<bool> pulse(heart.size(), true);
    for (size_t k = 45; k + 1 < heart.size(); k += 45) {
        drawn[k] = heart[k - 1] + 0.6 * (heart[k] - heart[k - 1]);
        truth[k] = {drawn[k], 1000 * (drawn[k] - heart[k - 1]), BeatFlag::Ectopic};
        truth[k + 1] = {heart[k + 1], 1000 * (heart[k + 1] - drawn[k]), BeatFlag::Ectopic};
    }
    for (size_t k = 110; k < heart.size(); k += 200) pulse[k] = false;
    std::vector<double> shown;
    for (size_t k = 0; k < drawn.size(); ++k)
        if (pulse[k]) shown.push_back(drawn[k]);
    auto wave = Draw(shown, seconds);
    const std::pair<double, double> dropouts[] = {{300, 303}, {900, 905}, {1500, 1502}};
    for (const auto& [from, to] : dropouts) test::Hold(wave, from, to, 0);
    test::Clip(wave, 600, 610, 120);
    test::Clip(wave, 1200, 1205, 120);
    const auto found = List(wave.samples);

    // Beats: every pulse drawn outside the bad stretches, found within 50 ms, and no more.
    const auto bad = [&](double t) {
        for (const auto& [from, to] : dropouts)
            if (t > from - 1 && t < to + 1) return true;
        return (t > 599 && t < 611) || (t > 1199 && t < 1206);
    };
    int pulses = 0, hit = 0, spurious = 0;
    const auto times = Times(found);
    for (double t : shown) {
        if (bad(t) || t < 2 || t > seconds - 1) continue;
        ++pulses;
        const auto it = std::lower_bound(times.begin(), times.end(), t - 0.05);
        hit += it != times.end() && *it < t + 0.05;
    }
    for (double t : times) {
        if (bad(t) || t < 2 || t > seconds - 1) continue;
        const auto it = std::lower_bound(shown.begin(), shown.end(), t - 0.05);
        spurious += !(it != shown.end() && *it < t + 0.05);
    }
    const WindowScore s = Score(found, truth, seconds);
    CHrvSummary all, reference;
    for (const HrvBeat& b : found) all.OnBeat(b);
    for (const HrvBeat& b : truth) reference.OnBeat(b);
    const HrvFigures f = all.Figures(seconds), t = reference.Figures(seconds);
    std::printf(
        "beats: sensitivity %.2f %%, positive predictive value %.2f %% (%d pulses)\n"
        "60-s windows: %d of %d shown; within 5 ms: RMSSD %d, SDNN %d, mean NN %d\n"
        "whole recording: SDNN %.1f ms (truth %.1f), RMSSD %.1f ms (truth %.1f), "
        "mean NN %.1f ms (truth %.1f)\n",
        100.0 * hit / pulses, 100.0 * (hit) / (hit + spurious), pulses, s.shown, s.windows,
        s.rmssd5, s.sdnn5, s.meanNn5, f.sdnnMs, t.sdnnMs, f.rmssdMs, t.rmssdMs, f.meanNnMs,
        t.meanNnMs);
    EXPECT_GE(hit, 0.99 * pulses);
    EXPECT_LE(spurious, 0.01 * hit);
    // Of the windows shown, the goals for real recordings; a window may lose its figures to the
    // 10-s clipped stretch (its normal intervals then cover too little of it), no other.
    EXPECT_GE(s.shown, s.windows - 1);
    EXPECT_GE(s.rmssd5, 0.9 * s.shown);
    EXPECT_GE(s.sdnn5, 0.95 * s.shown);
    EXPECT_GE(s.meanNn5, 0.98 * s.shown);
    ASSERT_TRUE(f.trusted);
    EXPECT_NEAR(f.sdnnMs, t.sdnnMs, 10);
    EXPECT_NEAR(f.rmssdMs, t.rmssdMs, 5);
}

// A weak 8-bit wave of a slow heart with little noise rests on one value for much of each
// beat's diastole: that is no frozen sensor.
TEST(BeatList, AWeakQuietWaveRestingOnOneValueIsNoFlatStretch) {
    test::Look look;
    look.amplitude = 14;
    look.noise = 0.2;
    look.breathWander = 0.02;
    const auto wave = Draw(RestingBeats(120, 1300, 20, 15, 6), 120, look);
    const auto beats = List(wave.samples);
    ASSERT_GT(beats.size(), 80u);
    const auto flat = std::count_if(beats.begin(), beats.end(),
                                    [](const HrvBeat& b) { return b.flag == BeatFlag::Flat; });
    EXPECT_EQ(flat, 0);
}

}  // namespace
}  // namespace orv
