// Beats at known times: the interval model's figures, the true beats against the wave's peaks,
// each artefact as asked, the interval list's checks and the command line of the beat options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tools/sensor_sim/pulse_wave.h"
#include "tools/sensor_sim/rr_list.h"
#include "tools/sensor_sim/rr_model.h"
#include "tools/sensor_sim/sim_options.h"

namespace orv {
namespace {

// Most wave checks run one loop: settings from Quiet() go through Play(), which pulls samples one
// by one and gathers the truth rows the wave gives out, and the test then compares the two lists
// by time. Sample i stands at i / kRate seconds, so a truth time turns into an index by
// multiplying and rounding. Solved() supplies the interval model where a rhythm must vary, and
// Measure() reduces the intervals that come out to the figures that went in. The list, option and
// receiver tests need no such playback and check the results or the wording of refusals directly.
constexpr int kRate = 200;
// The level that clipped samples are held at. The clipping test expects it around the beats inside
// a stretch and nowhere outside one.
constexpr int kTop16 = 511;

// All three are in the unit of the input, here ms. The sdnn divides by n, not n - 1.
struct Figures {
    double mean = 0, sdnn = 0, rmssd = 0;
};

// Needs at least two intervals, since it divides by size and by size - 1. For {800, 900, 850} the
// mean is 850, sdnn is sqrt(5000 / 3) = 40.8 and rmssd is sqrt((100² + 50²) / 2) = 79.1.
Figures Measure(const std::vector<double>& rr) {
    Figures f;
    f.mean = std::accumulate(rr.begin(), rr.end(), 0.0) / static_cast<double>(rr.size());
    double var = 0, diff = 0;
    for (size_t i = 0; i < rr.size(); ++i) {
        var += (rr[i] - f.mean) * (rr[i] - f.mean);
        // The first interval has no predecessor, so n intervals give n - 1 differences, which is
        // the divisor used for rmssd below.
        if (i > 0) diff += (rr[i] - rr[i - 1]) * (rr[i] - rr[i - 1]);
    }
    f.sdnn = std::sqrt(var / static_cast<double>(rr.size()));
    f.rmssd = std::sqrt(diff / static_cast<double>(rr.size() - 1));
    return f;
}

// Samples are spaced 1 / kRate s apart. The truth mixes two sorts of row: beats, and stretches
// whose timeS is the start and whose intervalMs is the length.
struct Played {
    std::vector<int> samples;
    std::vector<TruthRow> truth;
    // Missed beats stay in although they have no pulse: they hold their place in the rhythm, so
    // beat numbers and the intervals between neighbours remain right. Stretch rows are dropped, as
    // their intervalMs is no interval between beats.
    std::vector<TruthRow> Beats() const {
        std::vector<TruthRow> beats;
        for (const TruthRow& r : truth) {
            const std::string k = r.kind;
            if (k == "normal" || k == "ectopic" || k == "missed") beats.push_back(r);
        }
        return beats;
    }
    // The std::string parameter makes the comparison below one of text, not of pointers.
    std::vector<TruthRow> Rows(const std::string& kind) const {
        std::vector<TruthRow> rows;
        for (const TruthRow& r : truth)
            if (kind == r.kind) rows.push_back(r);
        return rows;
    }
};

// Starts a fresh wave on each call, so two calls with equal settings can be compared. 30 s gives
// 30 * 200 = 6000 samples, the last at 29.995 s.
Played Play(const WaveSettings& settings, double seconds) {
    CPulseWave wave(settings);
    Played p;
    for (long i = 0; i < static_cast<long>(seconds * kRate); ++i) {
        p.samples.push_back(wave.Next(kRate, kReferenceGain, 0, true));
        // Taken after every sample into the same vector, so the rows pile up in the order the wave
        // hands them out; the clipping test relies on that order being one of time.
        wave.TakeTruth(p.truth);
    }
    return p;
}

// A noiseless 16-bit wave with a pulse of 200 units, its beats timed.
WaveSettings Quiet() {
    // Without noise or spikes the lowest sample is the resting level and the highest near a beat
    // is its pulse, which lets the tests measure heights by plain minimum and maximum.
    WaveSettings w;
    w.noise = 0;
    w.spikesPerMinute = 0;
    w.amplitude = 100;
    // With no model or interval list added, the beats keep a constant interval; the ectopic test
    // counts on 60000 / 72 = 833.3 ms.
    w.beats.timed = true;
    return w;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A refusal is
// therefore reported with its text, but the calling test runs on.
RrModelParts Solved(double bpm, double sdnn, double rmssd, double breathing = 15) {
    RrModelParts parts;
    std::string error;
    EXPECT_TRUE(SolveRrModel(bpm, sdnn, rmssd, breathing, parts, error)) << error;
    return parts;
}

// The highest sample within 60 ms of t, placed between samples by a parabola, in seconds.
double PeakNear(const std::vector<int>& v, double t) {
    // Twelve samples either side at 200 per second are the 60 ms of the search. The time must lie
    // within the record.
    const long at = std::lround(t * kRate);
    // Starting no lower than 1 keeps best - 1 a valid index for the parabola; the loop's bound on
    // i + 1 does the same for the right-hand neighbour.
    long best = std::max(1L, at - 12);
    for (long i = best; i <= at + 12 && i + 1 < static_cast<long>(v.size()); ++i)
        if (v[static_cast<size_t>(i)] > v[static_cast<size_t>(best)]) best = i;
    const double a = v[static_cast<size_t>(best - 1)], b = v[static_cast<size_t>(best)],
                 c = v[static_cast<size_t>(best + 1)];
    // The parabola's top lies 0.5 * (a - c) / bend samples from the middle one. With 90, 100, 96
    // the bend is -14 and the shift 0.21 samples, or 1.1 ms. Three samples in a line have no bend,
    // and the sample's own time is used. Without this step the 5 ms spacing would be too coarse
    // for a 2 ms check.
    const double bend = a - 2 * b + c;
    return (static_cast<double>(best) + (bend != 0 ? 0.5 * (a - c) / bend : 0.0)) / kRate;
}

TEST(RrModel, LongRunGivesTheAskedMeanSdnnAndRmssd) {
    struct Case {
        double bpm, sdnn, rmssd, breathing;
    };
    // Within 1 % for the mean and 4 % for SDNN and RMSSD over 20,000 beats.
    const Case cases[] = {{72, 50, 40, 15}, {60, 30, 35, 12},  {90, 20, 10, 15},
                          {50, 80, 50, 6},  {120, 15, 12, 20}, {72, 0, 0, 15}};
    for (const Case& c : cases) {
        const RrModelParts parts = Solved(c.bpm, c.sdnn, c.rmssd, c.breathing);
        // The solved parts must give the asked figures almost exactly, by calculation. Only the
        // drawn intervals further down get a statistical tolerance.
        EXPECT_NEAR(parts.Sdnn(), c.sdnn, 1e-6) << c.bpm << " " << c.sdnn;
        EXPECT_NEAR(parts.Rmssd(), c.rmssd, 1e-6) << c.bpm << " " << c.rmssd;
        CRrModel model(parts, 7);
        std::vector<double> rr(20000);
        for (double& ms : rr) ms = model.NextMs();
        const Figures f = Measure(rr);
        const std::string name = std::to_string(c.bpm) + " bpm, " + std::to_string(c.sdnn);
        EXPECT_NEAR(f.mean, 60000.0 / c.bpm, 0.01 * 60000.0 / c.bpm) << name;
        // In the case with SDNN and RMSSD 0 the 4 % is zero too, so the added 1e-9 is all that
        // allows for rounding.
        EXPECT_NEAR(f.sdnn, c.sdnn, 0.04 * c.sdnn + 1e-9) << name;
        EXPECT_NEAR(f.rmssd, c.rmssd, 0.04 * c.rmssd + 1e-9) << name;
    }
}

TEST(RrModel, FiguresItCannotMakeAreRefusedWithTheRangeItCan) {
    struct Case {
        double bpm, sdnn, rmssd;
        const char* says;
    };
    // The reachable RMSSD range grows with SDNN: 18.7 to 63.5 at 50 ms, 7.5 to 25.4 at 20 ms. An
    // SDNN of 200 is over a fifth of 833 ms, which is 167. At 28 bpm half the rate is 14, and 15
    // breaths are not under it.
    const Case cases[] = {{72, 50, 5, "RMSSD 18.7 to 63.5 ms can"},
                          {72, 50, 80, "RMSSD 18.7 to 63.5 ms can"},
                          {72, 20, 0, "RMSSD 7.5 to 25.4 ms can"},
                          {72, 200, 100, "more than a fifth of the mean interval (833 ms"},
                          {15, 50, 50, "need a rate of 20 bpm or more"},
                          {28, 50, 50, "breathing under half the rate (28 bpm, 15 breaths"}};
    for (const Case& c : cases) {
        RrModelParts parts;
        std::string error;
        EXPECT_FALSE(SolveRrModel(c.bpm, c.sdnn, c.rmssd, 15, parts, error)) << c.rmssd;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(TimedWave, TrueIntervalsCarryTheModelsFiguresAndTheBeatsPassInOrder) {
    WaveSettings w = Quiet();
    w.beats.model = Solved(65, 45, 35);
    w.real = WaveRealism::Typical();  // its drift and jitter give way to the model
    const Played p = Play(w, 1800);
    const std::vector<TruthRow> beats = p.Beats();
    // 1800 s at 65 bpm hold about 1950 beats; the bound leaves room for the rhythm's variation.
    ASSERT_GT(beats.size(), 1800u);
    // A negative interval means there is none, which is why the loops over intervals start at
    // index 1.
    EXPECT_LT(beats[0].intervalMs, 0) << "the first beat has no beat before it in the record";
    std::vector<double> rr;
    for (size_t i = 1; i < beats.size(); ++i) {
        EXPECT_NEAR(beats[i].intervalMs, 1000 * (beats[i].timeS - beats[i - 1].timeS), 1e-6);
        rr.push_back(beats[i].intervalMs);
    }
    const Figures f = Measure(rr);
    EXPECT_NEAR(f.mean, 60000.0 / 65, 0.01 * 60000.0 / 65);
    // Some 1950 intervals scatter more than the 20,000 of the model's own test, so the band is 5 %
    // and not 4 %.
    EXPECT_NEAR(f.sdnn, 45, 0.05 * 45);
    EXPECT_NEAR(f.rmssd, 35, 0.05 * 35);
    // The last sample stands at 1799.995 s, one sample period before the end.
    EXPECT_LE(beats.back().timeS, 1800.0 - 1.0 / kRate) << "no beat after the last sample";
}

TEST(TimedWave, TheSeedRepeatsARunAndAnotherSeedChangesIt) {
    // Everything but the seed is the same in each call, and the vectors are compared for exact
    // equality, so a random draw not governed by the seed would break the first check.
    const auto times = [](std::uint32_t seed) {
        WaveSettings w = Quiet();
        w.seed = seed;
        w.real = WaveRealism::Typical();
        w.beats.model = Solved(72, 50, 40);
        std::vector<double> t;
        for (const TruthRow& r : Play(w, 60).Beats()) t.push_back(r.timeS);
        return t;
    };
    EXPECT_EQ(times(5), times(5));
    EXPECT_NE(times(5), times(6));
}

TEST(TimedWave, TrueBeatsSitOnTheWavesPeaksAndEveryPeakIsABeat) {
    struct Case {
        const char* name;
        WaveRealism real;
    };
    WaveRealism notched;
    notched.notch = 0.7;  // the realistic shape, its timing nearly still as the rate changes
    const Case cases[] = {{"clean beat", WaveRealism{}}, {"realistic beat", notched}};
    for (const Case& c : cases) {
        WaveSettings w = Quiet();
        w.real = c.real;
        w.beats.model = Solved(75, 60, 50);
        const Played p = Play(w, 300);
        const std::vector<TruthRow> beats = p.Beats();
        double worst = 0;
        // The first and last beats are left out, because the record's ends may cut off the samples
        // around them.
        for (size_t i = 1; i + 1 < beats.size(); ++i)
            worst = std::max(worst, std::abs(PeakNear(p.samples, beats[i].timeS) - beats[i].timeS));
        EXPECT_LT(worst, 0.002) << c.name << ": a peak more than 2 ms off its beat";
        // Every peak standing above 70 % of the pulse lies within 10 ms of a true beat.
        const int low = *std::min_element(p.samples.begin(), p.samples.end());
        // The check in the other direction: the loop above would not notice extra peaks lying
        // between the beats.
        int unmatched = 0, peaks = 0;
        for (size_t i = 1; i + 1 < p.samples.size(); ++i) {
            const int v = p.samples[i];
            // 140 is 70 % of the 200-unit pulse. A sample counts if it is no lower than the one
            // before and strictly higher than the one after, so a flat top counts once, at its
            // last sample: in 150, 200, 200, 150 only the second 200 passes.
            if (v < low + 140 || v < p.samples[i - 1] || v <= p.samples[i + 1]) continue;
            ++peaks;
            const double t = static_cast<double>(i) / kRate;
            unmatched += std::none_of(beats.begin(), beats.end(), [t](const TruthRow& b) {
                return std::abs(b.timeS - t) < 0.010;
            });
        }
        EXPECT_EQ(unmatched, 0) << c.name;
        // One peak more or less is allowed, since a beat at either end of the record may have its
        // peak cut off.
        EXPECT_NEAR(peaks, static_cast<int>(beats.size()), 1) << c.name;
    }
}

TEST(TimedWave, EctopicAndMissedBeatsComeAsAsked) {
    WaveSettings w = Quiet();
    w.beats.artefacts.ectopicEvery = 10;
    w.beats.artefacts.missedEvery = 7;
    const Played p = Play(w, 120);
    const std::vector<TruthRow> beats = p.Beats();
    // 120 s at 72 bpm make 144 beats, enough to include beats 70 and 140, where both artefacts
    // fall due.
    ASSERT_GT(beats.size(), 140u);
    const double rhythm = 60000.0 / 72;
    const int rest = *std::min_element(p.samples.begin(), p.samples.end());
    for (size_t i = 1; i + 1 < beats.size(); ++i) {
        // Artefacts are counted from beat 1, while the vector starts at 0.
        const long n = static_cast<long>(i) + 1;
        const std::string kind = beats[i].kind;
        // Ectopic wins where both periods divide the number: beat 70 is a multiple of 10 and of 7
        // and is expected as ectopic.
        const std::string want = n % 10 == 0 ? "ectopic" : n % 7 == 0 ? "missed" : "normal";
        EXPECT_EQ(kind, want) << "beat " << n;
        const std::vector<int>& v = p.samples;
        const long at = std::lround(beats[i].timeS * kRate);
        // Searches 60 ms around the beat, narrow enough to leave the neighbours' pulses out, so a
        // missed beat shows a height near 0. An ectopic one should reach 0.6 * 200 = 120.
        const int height = *std::max_element(v.begin() + at - 12, v.begin() + at + 12) - rest;
        const double wantHeight = want == "ectopic" ? 0.6 : want == "missed" ? 0.0 : 1.0;
        EXPECT_NEAR(height, wantHeight * 200, 8) << "pulse of beat " << n << " (" << want << ")";
        if (want == "ectopic") {
            // The early beat comes after 0.65 * 833.3 = 541.7 ms and the next after 1125 ms.
            // Together they make two normal intervals, so the beats that follow are back on the
            // old rhythm.
            EXPECT_NEAR(beats[i].intervalMs, 0.65 * rhythm, 1e-6) << "premature beat " << n;
            EXPECT_NEAR(beats[i].intervalMs + beats[i + 1].intervalMs, 2 * rhythm, 1e-6)
                << "a full compensatory pause after beat " << n;
        } else if (std::string(beats[i - 1].kind) != "ectopic") {
            // The interval right after an ectopic beat is the long pause, already checked with
            // that beat. A missed beat keeps the normal interval on both sides unless an ectopic
            // one is next to it.
            EXPECT_NEAR(beats[i].intervalMs, rhythm, 1e-6) << "beat " << n;
        }
    }
}

TEST(TimedWave, DropoutsAndClippingCoverTheirStretches) {
    struct Case {
        const char* name;
        bool flat, clip;
        const char* kind;
    };
    const Case cases[] = {{"dropout to 0", false, false, "dropout"},
                          {"flat dropout", true, false, "flat"},
                          {"clipping", false, true, "clipped"}};
    for (const Case& c : cases) {
        WaveSettings w = Quiet();
        // Each conditional below picks the field to assign to, so a case sets either the clipping
        // pair or the dropout pair: 2.5 s in every 20 s.
        ArtefactSettings& a = w.beats.artefacts;
        (c.clip ? a.clipEveryS : a.dropoutEveryS) = 20;
        (c.clip ? a.clipLenS : a.dropoutLenS) = 2.5;
        a.dropoutFlat = c.flat;
        const Played p = Play(w, 100);
        const std::vector<TruthRow> rows = p.Rows(c.kind);
        // A stretch due at 100 s would start after the last sample, so four remain. ASSERT,
        // because the loop below takes each row's time as an index.
        ASSERT_EQ(rows.size(), 4u) << c.name << ": at 20, 40, 60 and 80 s";
        // Marks the samples of all the stretches, so that the check after this loop can look at
        // everything outside them.
        std::vector<bool> inside(p.samples.size(), false);
        for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_DOUBLE_EQ(rows[k].timeS, 20.0 * static_cast<double>(k + 1)) << c.name;
            EXPECT_DOUBLE_EQ(rows[k].intervalMs, 2500.0) << c.name << ": its length";
            const auto from = static_cast<size_t>(std::lround(rows[k].timeS * kRate));
            // 2.5 s at 200 samples per second; to is the first sample after the stretch. The first
            // one covers samples 4000 to 4499.
            const size_t to = from + 500;
            std::fill(inside.begin() + static_cast<long>(from),
                      inside.begin() + static_cast<long>(to), true);
            // A flat dropout repeats the last value before it, while a plain one goes to 0.
            // Clipping is left out of this loop, as the wave still moves between the clipped
            // peaks.
            const int before = p.samples[from - 1];
            for (size_t i = from; i < to && !c.clip; ++i) {
                ASSERT_EQ(p.samples[i], c.flat ? before : 0) << c.name << " at sample " << i;
            }
            if (!c.flat && !c.clip) {
                // Pins the stretch's end: the very next sample must already be signal again.
                EXPECT_NE(p.samples[to], 0) << c.name << " ends";
            }
            // Clipping holds each pulse's upper half, some 15 samples around its peak.
            for (const TruthRow& b : p.Beats()) {
                const auto at = static_cast<size_t>(std::lround(b.timeS * kRate));
                // The check below reads five samples on each side of the beat, so beats whose
                // eleven samples would reach outside the stretch are skipped.
                if (!c.clip || at < from + 5 || at + 5 >= to) continue;
                EXPECT_TRUE(std::all_of(p.samples.begin() + static_cast<long>(at) - 5,
                                        p.samples.begin() + static_cast<long>(at) + 6,
                                        [](int v) { return v == kTop16; }))
                    << c.name << ": the beat at " << b.timeS << " s";
            }
        }
        for (size_t i = 0; i < p.samples.size(); ++i) {
            // Runs once all stretches are marked. No unclipped pulse may reach the top level, or a
            // held sample could not be told from a normal peak.
            if (!inside[i]) {
                ASSERT_LT(p.samples[i], kTop16) << c.name << " at sample " << i;
            }
        }
        // Each stretch's row stands in time order among the beats.
        for (size_t i = 1; i < p.truth.size(); ++i)
            EXPECT_LE(p.truth[i - 1].timeS, p.truth[i].timeS) << c.name;
    }
}

TEST(TimedWave, AnIntervalListIsPlayedInALoopFromItsFirstInterval) {
    WaveSettings w = Quiet();
    w.beats.rrMs = std::make_shared<const std::vector<double>>(std::vector<double>{800, 950, 1100});
    // The first beat has no interval, so beat index 1 carries 800, 2 carries 950, 3 carries 1100
    // and 4 starts over with 800; hence the (i - 1) % 3.
    const std::vector<TruthRow> beats = Play(w, 30).Beats();
    ASSERT_GT(beats.size(), 20u);
    for (size_t i = 1; i < beats.size(); ++i)
        EXPECT_NEAR(beats[i].intervalMs, (*w.beats.rrMs)[(i - 1) % 3], 1e-6) << i;
}

TEST(TruthRows, FormatAsTheCsvSays) {
    EXPECT_STREQ(TruthHeader(), "time_s,interval_ms,kind\n");
    // The -1 becomes an empty cell, so each row keeps its three columns. Times get four decimals
    // and intervals one.
    EXPECT_EQ(FormatTruthRow({0.15, -1, "normal"}), "0.1500,,normal\n");
    EXPECT_EQ(FormatTruthRow({16.18543, 559.94, "ectopic"}), "16.1854,559.9,ectopic\n");
    EXPECT_EQ(FormatTruthRow({30, 2000, "dropout"}), "30.0000,2000.0,dropout\n");
}

// Gives each test a file of its own, named after the test, and removes it afterwards. Removing a
// file that was never written is no error, so a test need not call Load().
class RrListFile : public ::testing::Test {
  protected:
    RrListFile()
        : path_(std::filesystem::temp_directory_path() /
                ("orv-rr-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt")) {}
    ~RrListFile() override { std::filesystem::remove(path_); }
    bool Load(const std::string& text, std::vector<double>& ms, std::string& error) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before LoadRrList() opens it. Binary mode keeps \r\n and the NUL byte as given, and each
        // call replaces the text of the one before.
        std::ofstream(path_, std::ios::binary) << text;
        return LoadRrList(path_.string(), ms, error);
    }
    std::filesystem::path path_;
};

TEST_F(RrListFile, TakesIntervalsBlankLinesAndLineEnds) {
    std::vector<double> ms;
    std::string error;
    // One text covers CRLF and LF ends, blank lines, spaces around a number and a last line
    // without an end.
    ASSERT_TRUE(Load("812\r\n\r\n  790.5 \n1000\n\n650", ms, error)) << error;
    EXPECT_EQ(ms, (std::vector<double>{812, 790.5, 1000, 650}));
}

TEST_F(RrListFile, RefusesBadInputNamingTheLine) {
    struct Case {
        std::string text, says;
    };
    // The NUL case needs its literal split and its length given: "\00" would be read as a single
    // escape, and a plain C string would stop at the NUL. Its bytes are 8, 0, NUL, 0 and a line
    // end, and the NUL is quoted as \x00, so the message shows 80\x000. An overlong line is quoted
    // by its first 40 characters only.
    const Case cases[] = {
        {"800\nabc\n", ":2: not an interval: \"abc\" (a line holds one interval in ms)"},
        {"800\n-5\n", ":2: not an interval: \"-5\""},
        {"1e3\n", ":1: not an interval: \"1e3\""},
        {"812,5\n", ":1: not an interval: \"812,5\""},
        {"800 900\n", ":1: not an interval: \"800 900\""},
        {"1.2.3\n", ":1: not an interval"},
        {"800\n150\n", ":2: interval out of range: \"150\" (intervals are 200 to 6000 ms)"},
        {"6000.5\n", ":1: interval out of range"},
        {"\x1b]0;title\x07\n", ":1: not an interval: \"\\x1b]0;title\\x07\""},
        {std::string("80\0"
                     "0\n",
                     5),
         ":1: not an interval: \"80\\x000\""},
        {std::string(200, '8') + "\n",
         ":1: line longer than 64 bytes: \"" + std::string(40, '8') + "...\""},
        {"\n\n  \r\n", " holds no interval"},
        {"", " holds no interval"},
    };
    for (const Case& c : cases) {
        std::vector<double> ms;
        std::string error;
        EXPECT_FALSE(Load(c.text, ms, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // An rfind from position 0 matches only at the start, so the message must begin with the
        // path.
        EXPECT_EQ(error.rfind(path_.string(), 0), 0u) << "names the file: " << error;
    }
}

TEST_F(RrListFile, RefusesWhatIsNotAReadableRegularFile) {
    std::vector<double> ms;
    std::string error;
    EXPECT_FALSE(LoadRrList(std::filesystem::temp_directory_path().string(), ms, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    // The parent here is a file that this test never creates, so the path cannot be opened.
    EXPECT_FALSE(LoadRrList((path_ / "missing.txt").string(), ms, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(SimOptions, BeatOptions) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"pulse",
                                 "--hrv-sdnn",
                                 "50",
                                 "--hrv-rmssd",
                                 "40",
                                 "--bpm",
                                 "60",
                                 "--ectopic-every",
                                 "30",
                                 "--missed-every",
                                 "45",
                                 "--dropout-every",
                                 "60",
                                 "--dropout-len",
                                 "2",
                                 "--dropout-flat",
                                 "--clip-every",
                                 "90",
                                 "--clip-len",
                                 "1.5",
                                 "--beats-out",
                                 "b.csv"},
                                o, error))
        << error;
    const BeatSettings& b = o.pulse.wave.beats;
    EXPECT_TRUE(b.Active());
    // 60 bpm is 1000 ms. The rate comes after the two HRV options in the arguments, so this also
    // shows that the model is solved with the final rate, whatever the order.
    EXPECT_NEAR(b.model.meanMs, 1000.0, 1e-9);
    EXPECT_NEAR(b.model.Sdnn(), 50.0, 1e-6);
    EXPECT_NEAR(b.model.Rmssd(), 40.0, 1e-6);
    EXPECT_EQ(b.artefacts.ectopicEvery, 30);
    EXPECT_EQ(b.artefacts.missedEvery, 45);
    EXPECT_TRUE(b.artefacts.dropoutFlat);
    EXPECT_EQ(b.artefacts.clipLenS, 1.5);
    EXPECT_EQ(o.beatsOut, "b.csv");

    SimOptions t;
    ASSERT_TRUE(
        ParseSimOptions({"pulse", "--beats-out", "b.csv", "--rr-file", "rr.txt"}, t, error));
    EXPECT_TRUE(t.pulse.wave.beats.timed);
    EXPECT_EQ(t.rrFile, "rr.txt");
    SimOptions plain;
    ASSERT_TRUE(ParseSimOptions({"pulse", "--realistic"}, plain, error));
    EXPECT_FALSE(plain.pulse.wave.beats.Active()) << "the wave keeps its own timing";

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // RMSSD 2 is refused with the range for 72 bpm, as no rate is given. A dropout of 2 s in every
    // 2 s fails because the length must be strictly shorter than the period.
    const Bad bad[] = {
        {{"--hrv-sdnn", "50"}, "--hrv-sdnn and --hrv-rmssd go together"},
        {{"--hrv-sdnn", "50", "--hrv-rmssd", "40", "--rr-file", "rr.txt"}, "cannot go with"},
        {{"--hrv-sdnn", "50", "--hrv-rmssd", "2"}, "RMSSD 18.7 to 63.5 ms can"},
        {{"--hrv-sdnn", "-1", "--hrv-rmssd", "2"}, "bad value"},
        {{"--dropout-every", "10"}, "--dropout-every and --dropout-len go together"},
        {{"--clip-len", "2"}, "--clip-every and --clip-len go together"},
        {{"--dropout-every", "2", "--dropout-len", "2"}, "shorter than --dropout-every"},
        {{"--dropout-flat"}, "--dropout-flat needs"},
        {{"--ectopic-every", "1"}, "bad value"},
        {{"--missed-every", "x"}, "bad value"},
        {{"--replay", "r.txt", "--beats-out", "b.csv"}, "--replay plays recorded samples"},
    };
    for (const Bad& c : bad) {
        SimOptions x;
        EXPECT_FALSE(ParseSimOptions(c.args, x, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The wireless sensors take the same beats, each its own.
    SimOptions w;
    ASSERT_TRUE(ParseSimOptions({"wireless", "--hrv-sdnn", "50", "--hrv-rmssd", "40",
                                 "--ectopic-every", "5", "--beats-out", "dir"},
                                w, error))
        << error;
    EXPECT_TRUE(w.pulse.wave.beats.Active());
    EXPECT_EQ(w.beatsOut, "dir");
}

TEST(WirelessBeats, EachSensorPlaysItsOwnTimedBeatsAndTellsThem) {
    ReceiverSettings settings;
    std::string error;
    ASSERT_TRUE(SolveRrModel(72, 50, 40, 15, settings.beats.model, error)) << error;
    CReceiverSim receiver({{1, 90, 3, 20, 4, -1}, {2, 90, 3, 40, 8, -1}}, settings);
    // Simulated time jumps from one due moment to the next, so the 120 s take no real waiting.
    // Next() must run before NextDueUs() is asked for the following step.
    for (std::int64_t us = 0; us < 120'000'000; us = receiver.NextDueUs()) receiver.Next(us);
    std::vector<TruthRow> rows[2];
    // Taken once after the run, so the receiver has to keep each sensor's rows apart until then.
    for (size_t i = 0; i < 2; ++i) receiver.TakeTruth(i, rows[i]);
    for (const auto& r : rows) {
        ASSERT_GT(r.size(), 130u);
        double sum = 0, squares = 0;
        for (size_t k = 1; k < r.size(); ++k) {
            sum += r[k].intervalMs;
            // The spread is had from the mean of squares less the square of the mean: 800 and 900
            // give 725000 - 722500 = 2500, so 50 ms.
            squares += r[k].intervalMs * r[k].intervalMs;
        }
        const double n = static_cast<double>(r.size() - 1), mean = sum / n;
        EXPECT_NEAR(mean, 60000 / 72.0, 30);
        // About 143 intervals are few for such figures, hence the wide bands of 30 and 20 ms.
        EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 50, 20);
    }
    // Sensors sharing one random sequence would put their fourth beat at the same time.
    EXPECT_NE(rows[0][3].timeS, rows[1][3].timeS) << "each sensor its own beats";
}

}  // namespace
}  // namespace orv
