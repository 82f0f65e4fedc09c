// kestrow-offline's beat list and HRV windows against the simulator's true beats: for every
// scenario (clean, a wrist, a weak 16-bit wave, ectopic and missed beats, dropouts, flat
// stretches, clipping) a recording is written with its truth, analysed in-process as
// kestrow-offline runs it, and its beats matched to the true ones within 50 ms. Checked, with
// the figures printed: sensitivity and positive predictive value, the flags on the intervals
// around ectopic and missed beats and across the stretches, and each 60-s window's RMSSD, SDNN
// and mean NN against the truth's own normal intervals in that window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sensor_sim/truth_recordings.h"
#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

constexpr double kSeconds = 600;
constexpr double kMatchS = 0.05;
constexpr double kWindowS = 60;

std::vector<int> ReadRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<int> v;
    for (std::string line; std::getline(in, line);) v.push_back(std::stoi(line));
    return v;
}

struct Stretch {
    double fromS, toS;
};

struct Truth {
    std::vector<TruthFileRow> beats;
    std::vector<Stretch> stretches;
    // Whether [fromS, toS] comes within marginS of a stretch.
    bool Touches(double fromS, double toS, double marginS) const {
        return std::any_of(stretches.begin(), stretches.end(), [&](const Stretch& s) {
            return s.toS >= fromS - marginS && s.fromS <= toS + marginS;
        });
    }
};

Truth Split(const std::vector<TruthFileRow>& rows) {
    Truth t;
    for (const TruthFileRow& r : rows) {
        if (r.IsBeat())
            t.beats.push_back(r);
        else
            t.stretches.push_back({r.timeS, r.timeS + r.intervalMs / 1000});
    }
    return t;
}

// The index of the beat nearest t within kMatchS in times sorted ascending, or -1.
template <typename T, typename Time>
long Nearest(const std::vector<T>& rows, double t, Time time) {
    const auto it = std::lower_bound(rows.begin(), rows.end(), t,
                                     [&](const T& r, double x) { return time(r) < x; });
    long best = -1;
    for (auto c = it == rows.begin() ? it : it - 1; c != rows.end() && c <= it; ++c) {
        const double d = std::abs(time(*c) - t);
        if (d <= kMatchS && (best < 0 || d < std::abs(time(rows[size_t(best)]) - t)))
            best = c - rows.begin();
    }
    return best;
}

double BeatTime(const HrvBeat& b) { return b.timeS; }
double TrueTime(const TruthFileRow& r) { return r.timeS; }

// The truth's own figures of a window: its normal-to-normal intervals (both ends normal, no
// stretch within them), successive differences between two that follow each other.
struct WindowTruth {
    bool clean = false;  // no stretch, ectopic or missed beat in it: every interval normal
    double meanNn = 0, sdnn = 0, rmssd = 0;
};

WindowTruth TruthOfWindow(const Truth& t, double fromS, double toS) {
    WindowTruth w;
    w.clean = !t.Touches(fromS, toS, 0) &&
              std::none_of(t.beats.begin(), t.beats.end(), [&](const TruthFileRow& b) {
                  return b.kind != "normal" && b.timeS >= fromS && b.timeS < toS + 2;
              });
    std::vector<double> nn;
    double squares = 0;
    int pairs = 0;
    bool previousNn = false;
    for (size_t i = 1; i < t.beats.size(); ++i) {
        const TruthFileRow &a = t.beats[i - 1], &b = t.beats[i];
        const bool isNn = b.timeS >= fromS && b.timeS < toS && a.kind == "normal" &&
                          b.kind == "normal" && !t.Touches(a.timeS, b.timeS, 0);
        if (isNn) {
            if (previousNn) {
                const double d = b.intervalMs - nn.back();
                squares += d * d;
                ++pairs;
            }
            nn.push_back(b.intervalMs);
        }
        previousNn = isNn;
    }
    if (nn.size() < 2 || pairs == 0) return w;
    const double n = static_cast<double>(nn.size());
    for (double v : nn) w.meanNn += v / n;
    double var = 0;
    for (double v : nn) var += (v - w.meanNn) * (v - w.meanNn) / (n - 1);
    w.sdnn = std::sqrt(var);
    w.rmssd = std::sqrt(squares / pairs);
    return w;
}

// The cells of one row of --hrv.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    return cells;
}

// The windows of one kind: how many, how many the tool showed as "--", and of those it showed,
// how many had RMSSD, SDNN and mean NN within 5 ms of the truth's, and the worst differences.
struct WindowScore {
    int windows = 0, untrusted = 0;
    std::array<int, 3> in5{};
    std::array<double, 3> worst{};
    int Shown() const { return windows - untrusted; }
    void Add(const WindowScore& o) {
        windows += o.windows;
        untrusted += o.untrusted;
        for (size_t i = 0; i < 3; ++i) {
            in5[i] += o.in5[i];
            worst[i] = std::max(worst[i], o.worst[i]);
        }
    }
};
enum { kRmssd, kSdnn, kMeanNn };

struct Measured {
    int trueBeats = 0, matched = 0;        // sensitivity
    int foundBeats = 0, foundMatched = 0;  // positive predictive value
    int ectopic = 0, ectopicFlagged = 0;   // both intervals around an ectopic beat flagged
    int missed = 0, missedFlagged = 0;     // the interval across a missed beat flagged
    int acrossStretch = 0, acrossFlagged = 0;
    WindowScore clean, artefacts;  // windows without and with stretches, ectopic or missed beats
    void Add(const Measured& o) {
        for (int Measured::*f :
             {&Measured::trueBeats, &Measured::matched, &Measured::foundBeats,
              &Measured::foundMatched, &Measured::ectopic, &Measured::ectopicFlagged,
              &Measured::missed, &Measured::missedFlagged, &Measured::acrossStretch,
              &Measured::acrossFlagged})
            this->*f += o.*f;
        clean.Add(o.clean);
        artefacts.Add(o.artefacts);
    }
};

void MatchBeats(const std::vector<HrvBeat>& found, const Truth& t, Measured& m) {
    for (const TruthFileRow& r : t.beats) {
        // A missed beat has no pulse, and one in a stretch none to see.
        if (r.kind == "missed" || t.Touches(r.timeS, r.timeS, 0.1) || r.timeS < 2 ||
            r.timeS > kSeconds - 2)
            continue;
        ++m.trueBeats;
        const long k = Nearest(found, r.timeS, BeatTime);
        m.matched += k >= 0;
        if (r.kind != "ectopic" || k < 0) continue;
        ++m.ectopic;
        const bool out = size_t(k) + 1 < found.size() && !found[size_t(k) + 1].IsNn();
        m.ectopicFlagged += !found[size_t(k)].IsNn() && out;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const HrvBeat& b = found[i];
        if (t.Touches(b.timeS, b.timeS, 0.1) || b.timeS < 2 || b.timeS > kSeconds - 2) continue;
        ++m.foundBeats;
        m.foundMatched += Nearest(t.beats, b.timeS, TrueTime) >= 0;
        if (i == 0 || !b.HasInterval()) continue;
        const double fromS = found[i - 1].timeS;
        if (t.Touches(fromS, b.timeS, 0)) {
            ++m.acrossStretch;
            m.acrossFlagged += !b.IsNn();
        }
        const bool spansMissed = std::any_of(t.beats.begin(), t.beats.end(), [&](const auto& r) {
            return r.kind == "missed" && r.timeS > fromS + kMatchS && r.timeS < b.timeS - kMatchS;
        });
        if (spansMissed && !t.Touches(fromS, b.timeS, 0)) {
            ++m.missed;
            m.missedFlagged += !b.IsNn();
        }
    }
}

void MatchWindows(const std::string& windows, const Truth& t, Measured& m) {
    std::istringstream in(windows);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        const auto c = Cells(line);
        ASSERT_GE(c.size(), 12u) << line;
        const double fromS = std::stod(c[0]), toS = std::stod(c[1]);
        const WindowTruth w = TruthOfWindow(t, fromS, toS);
        if (toS - fromS < kWindowS || w.meanNn == 0) continue;
        WindowScore& score = w.clean ? m.clean : m.artefacts;
        ++score.windows;
        if (c[7] != "1") {
            ++score.untrusted;
            continue;
        }
        const std::array<double, 3> d = {std::abs(std::stod(c[11]) - w.rmssd),
                                         std::abs(std::stod(c[10]) - w.sdnn),
                                         std::abs(std::stod(c[8]) - w.meanNn)};
        for (size_t i = 0; i < 3; ++i) {
            score.in5[i] += d[i] <= 5;
            score.worst[i] = std::max(score.worst[i], d[i]);
        }
    }
}

double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 100.0; }

std::string Scores(const char* kind, const WindowScore& w) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s %d (%d --): within 5 ms RMSSD %5.1f%% SDNN %5.1f%% mean NN %5.1f%%, worst "
                  "%.1f/%.1f/%.1f ms",
                  kind, w.windows, w.untrusted, Pct(w.in5[kRmssd], w.Shown()),
                  Pct(w.in5[kSdnn], w.Shown()), Pct(w.in5[kMeanNn], w.Shown()), w.worst[kRmssd],
                  w.worst[kSdnn], w.worst[kMeanNn]);
    return text;
}

void Print(const char* name, const Measured& m) {
    std::printf(
        "%-8s beats %4d: sensitivity %5.1f%% PPV %5.1f%%; flagged: ectopic %d/%d missed "
        "%d/%d across stretches %d/%d\n         windows %s; %s\n",
        name, m.trueBeats, Pct(m.matched, m.trueBeats), Pct(m.foundMatched, m.foundBeats),
        m.ectopicFlagged, m.ectopic, m.missedFlagged, m.missed, m.acrossFlagged, m.acrossStretch,
        Scores("clean", m.clean).c_str(), Scores("with artefacts", m.artefacts).c_str());
}

class OfflineTruthTest : public ::testing::Test {
  protected:
    OfflineTruthTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("orv-offline-truth-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~OfflineTruthTest() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(OfflineTruthTest, BeatsFlagsAndWindowFiguresAgreeWithTheSimulatorsTruth) {
    Measured all;
    for (const TruthScenario& s : TruthScenarios()) {
        SCOPED_TRACE(s.name);
        TruthRecording rec;
        ASSERT_TRUE(WriteTruthRecording(ORV_SENSOR_SIM, s, dir_.string(), kSeconds, rec));
        const Truth truth = Split(ReadTruthFile(rec.truth));
        ASSERT_GT(truth.beats.size(), 400u);

        std::ostringstream text, windows;
        OfflineOptions options;
        options.autoStop = false;
        options.hrv.windows = &windows;
        options.hrv.windowS = kWindowS;
        options.hrv.keepBeats = true;
        const OfflineResult r = RunOffline(ReadRecord(rec.record), options, text);
        Measured m;
        MatchBeats(r.hrv.kept, truth, m);
        MatchWindows(windows.str(), truth, m);
        Print(s.name, m);

        // Beats: the goal of 99 % holds where the wave is whole; ectopic beats (a pulse of 60 %
        // height at 65 % of the interval) and the first beat after a dropout or a clipped
        // stretch are missed now and then.
        const bool whole = std::none_of(s.args.begin(), s.args.end(), [](const std::string& a) {
            return a == "--ectopic-every" || a == "--dropout-every" || a == "--clip-every";
        });
        EXPECT_GE(Pct(m.matched, m.trueBeats), whole ? 99.0 : 97.5);
        EXPECT_GE(Pct(m.foundMatched, m.foundBeats), 99.0);
        EXPECT_GE(Pct(m.ectopicFlagged, m.ectopic), 95.0);
        EXPECT_GE(Pct(m.missedFlagged, m.missed), 95.0);
        EXPECT_GE(Pct(m.acrossFlagged, m.acrossStretch), 85.0);
        // Windows: the goals on clean ones (RMSSD 90 %, SDNN 95 %, mean NN 98 % within 5 ms);
        // with artefacts, the figures from the normal intervals left.
        EXPECT_LE(m.clean.untrusted, 0);
        EXPECT_GE(Pct(m.clean.in5[kRmssd], m.clean.Shown()), 90.0);
        EXPECT_GE(Pct(m.clean.in5[kSdnn], m.clean.Shown()), 95.0);
        EXPECT_GE(Pct(m.clean.in5[kMeanNn], m.clean.Shown()), 98.0);
        EXPECT_LE(m.artefacts.untrusted, m.artefacts.windows / 4);
        EXPECT_GE(Pct(m.artefacts.in5[kRmssd], m.artefacts.Shown()), 80.0);
        EXPECT_GE(Pct(m.artefacts.in5[kSdnn], m.artefacts.Shown()), 80.0);
        EXPECT_GE(Pct(m.artefacts.in5[kMeanNn], m.artefacts.Shown()), 90.0);
        all.Add(m);
    }
    Print("all", all);
}

}  // namespace
}  // namespace orv
