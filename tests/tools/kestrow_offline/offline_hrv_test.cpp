// kestrow-offline's beat list outputs over a drawn recording with known beats and a dropout: the
// --beats, --rr and --hrv files in their formats, agreeing with one another and with the truth,
// and the text output's summary.
#include "tools/kestrow_offline/offline_hrv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pulse/hrv/synthetic_pulse.h"
#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

struct Outputs {
    std::ostringstream text, beats, rr, windows;
    OfflineResult result;
};

// 200 s of a resting heart with 4 s at 0 from 100 s, run with the automatic stop off.
void RunDrawn(Outputs& o, double windowS) {
    auto wave = test::Draw(test::RestingBeats(200), 200);
    test::Hold(wave, 100, 104, 0);
    OfflineOptions options;
    options.autoStop = false;
    options.hrv.beats = &o.beats;
    options.hrv.rr = &o.rr;
    options.hrv.windows = &o.windows;
    options.hrv.windowS = windowS;
    o.result = RunOffline(wave.samples, options, o.text);
}

TEST(OfflineHrv, BeatsFileHasOneRowPerBeatAndRrItsNormalIntervals) {
    Outputs o;
    RunDrawn(o, 60);
    const auto beats = Lines(o.beats.str());
    ASSERT_GT(beats.size(), 200u);
    EXPECT_EQ(beats[0], "time_s,interval_ms,flag");
    const auto rr = Lines(o.rr.str());
    size_t nextRr = 0;
    int dropouts = 0;
    double last = -1;
    for (size_t i = 1; i < beats.size(); ++i) {
        const auto c = Cells(beats[i]);
        ASSERT_EQ(c.size(), 3u) << beats[i];
        const double t = std::stod(c[0]);
        EXPECT_GT(t, last);
        if (i == 1) {
            EXPECT_EQ(c[1], "") << "the first beat has no interval";
        } else {
            // The interval is the time since the beat before, to the file's 0.1 ms.
            EXPECT_NEAR(std::stod(c[1]), 1000 * (t - last), 0.11) << beats[i];
        }
        last = t;
        dropouts += c[2] == "dropout";
        if (c[2] == "normal" && i > 1) {
            ASSERT_LT(nextRr, rr.size());
            EXPECT_EQ(rr[nextRr++], c[1]);
        }
    }
    EXPECT_EQ(nextRr, rr.size());
    EXPECT_GE(dropouts, 1);
    EXPECT_EQ(o.result.hrv.beats, static_cast<int>(beats.size()) - 1);
    EXPECT_EQ(o.result.hrv.flagCounts[static_cast<size_t>(BeatFlag::Dropout)], dropouts);
}

TEST(OfflineHrv, HrvFileHasAWindowARowAndNoFigureWhereTheDropoutSpoilsOne) {
    for (const double windowS : {60.0, 20.0}) {
        Outputs o;
        RunDrawn(o, windowS);
        const auto rows = Lines(o.windows.str());
        ASSERT_EQ(rows.size(), 1 + static_cast<size_t>(200 / windowS)) << windowS;
        const auto header = Cells(rows[0]);
        EXPECT_EQ(rows[0],
                  "start_s,end_s,intervals,nn,successive,flagged_pct,covered_pct,trusted,"
                  "mean_nn_ms,mean_hr_bpm,sdnn_ms,rmssd_ms,pnn50_pct,sd1_ms,sd2_ms,lf_ms2,"
                  "hf_ms2,lf_hf");
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto c = Cells(rows[i]);
            ASSERT_EQ(c.size(), header.size()) << rows[i];
            EXPECT_DOUBLE_EQ(std::stod(c[0]), windowS * static_cast<double>(i - 1));
            const bool spoilt = std::stod(c[0]) < 104 && std::stod(c[1]) > 100;
            // A 60-s window loses 4 s to the dropout and keeps its figures; a 20-s one loses a
            // fifth of its time and shows "--".
            const bool trusted = !(spoilt && windowS == 20);
            EXPECT_EQ(c[7], trusted ? "1" : "0") << rows[i];
            EXPECT_EQ(c[11] == "--", !trusted) << rows[i];
            if (trusted) {
                EXPECT_NEAR(std::stod(c[9]), 60000 / 850.0, 5) << rows[i];
            }
            EXPECT_EQ(c[17], "--") << "no LF/HF under two minutes";
        }
    }
}

TEST(OfflineHrv, TextOutputEndsWithTheBeatsAndTheWholeRecordingsFigures) {
    Outputs o;
    RunDrawn(o, 60);
    const auto lines = Lines(o.text.str());
    ASSERT_GE(lines.size(), 3u);
    const std::string& counts = lines[lines.size() - 3];
    EXPECT_EQ(counts.rfind("beats: ", 0), 0u) << counts;
    EXPECT_NE(counts.find(" dropout"), std::string::npos) << counts;
    const std::string& whole = lines[lines.size() - 2];
    EXPECT_EQ(whole.rfind("hrv of the whole recording: mean NN ", 0), 0u) << whole;
    EXPECT_EQ(whole.find("--"), std::string::npos) << whole;
    const HrvFigures& f = o.result.hrv.whole;
    ASSERT_TRUE(f.trusted);
    EXPECT_NEAR(f.meanNnMs, 850, 10);
    // The bands come from the trusted five-minute windows: none in 200 s.
    EXPECT_EQ(lines.back(),
              "hrv bands (no trusted five-minute window): LF -- ms2, HF -- ms2, "
              "LF/HF --");
}

}  // namespace
}  // namespace orv
