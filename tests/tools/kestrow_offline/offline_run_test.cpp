// kestrow-offline's run over a recording: which sample width it uses and says so, where a
// measurement ends, and the table of blocks.
#include "tools/kestrow_offline/offline_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/pulse/estimate/recordings.h"

namespace orv {
namespace {

// Without a line end, find returns npos and the whole text comes back.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Settings other than the rate keep their defaults. The tests below count on 200 samples a second.
std::vector<int> Wave(double bpm, double seconds, bool is16Bit = false) {
    WaveSettings w;
    w.bpm = bpm;
    return test::Record(w, is16Bit, seconds).samples;
}

TEST(OfflineRun, FirstLineSaysWhichSampleWidthAndWhy) {
    std::vector<int> weak = Wave(72, 20);
    for (int& s : weak) s = 40 + s / 2;  // 40..160: a weak 16-bit wave looks just like this
    std::vector<int> wide = weak;
    // Index 99 is reported as sample 100, because the message counts from 1.
    wide[99] = 300;
    struct Case {
        const char* name;
        const std::vector<int>& samples;
        int asked;
        std::string line;
        bool is16Bit;
    };
    // -1 leaves the choice to the data, while 0 and 1 force a width. The forced rows use the data
    // that would lead to the opposite choice: the weak wave is taken as 16-bit, and the one
    // holding 300 as 8-bit.
    const Case cases[] = {
        {"no sample above 255", weak, -1,
         "8-bit assumed: no sample above 255; pass --16bit for a 16-bit sensor", false},
        {"a sample above 255", wide, -1, "16-bit assumed: sample 100 is 300, above 255", true},
        {"--16bit", weak, 1, "16-bit, as asked (--16bit)", true},
        {"--8bit", wide, 0, "8-bit, as asked (--8bit)", false},
    };
    for (const Case& c : cases) {
        OfflineOptions options;
        options.is16Bit = c.asked;
        std::ostringstream out;
        const OfflineResult r = RunOffline(c.samples, options, out);
        EXPECT_EQ(FirstLine(out.str()), c.line) << c.name;
        EXPECT_EQ(r.is16Bit, c.is16Bit) << c.name;
    }
}

// 30 s at 72 bpm, then 60 s at 120: the first good window stops sampling in the dialog, so
// what follows must not reach the rate it shows.
TEST(OfflineRun, AutomaticStopEndsTheRunUnlessRestartIsAsked) {
    // 30 s give 6000 samples and the faster part 12000 more, 18000 in all.
    std::vector<int> samples = Wave(72, 30);
    const std::vector<int> faster = Wave(120, 60);
    samples.insert(samples.end(), faster.begin(), faster.end());

    std::ostringstream out;
    const OfflineResult once = RunOffline(samples, OfflineOptions{}, out);
    EXPECT_NEAR(once.pulseRateShown, 72, 3);
    EXPECT_TRUE(once.stopped);
    // The stop must fall within the first 6000 samples, before the faster wave begins.
    EXPECT_LT(once.samplesUsed, 30 * 200);
    // Must hold before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(once.blocks.empty());
    EXPECT_EQ(once.blocks.back().verdict, 1);
    EXPECT_EQ(once.measurements, 1);
    EXPECT_NE(out.str().find("sampling stopped after sample"), std::string::npos);

    OfflineOptions again;
    again.restart = true;
    std::ostringstream out2;
    const OfflineResult restarted = RunOffline(samples, again, out2);
    EXPECT_FALSE(restarted.stopped);
    // 18000 / 1720 is about 10 measurements, so 4 is a loose lower limit.
    EXPECT_GE(restarted.measurements, 4);  // one verdict per measurement, about every 1720 samples
    int good = 0;
    for (const OfflineBlock& b : restarted.blocks) good += b.verdict == 1;
    // The last measurement may still be under way when the samples run out, so one good verdict
    // may be missing.
    EXPECT_GE(good, restarted.measurements - 1);
    EXPECT_LE(good, restarted.measurements);
    EXPECT_NEAR(restarted.pulseRateShown, 120, 4);
    EXPECT_NE(out2.str().find("measurement 2 starts at sample"), std::string::npos);

    OfflineOptions never;
    never.autoStop = false;
    std::ostringstream out3;
    EXPECT_EQ(RunOffline(samples, never, out3).samplesUsed,
              static_cast<std::int64_t>(samples.size()));
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields no cell after a final comma: "a,b," would give two cells, and this adds the
    // empty third. Empty cells in the middle are kept anyway.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

TEST(OfflineRun, CsvHasAHeaderAndOneRowPerBlock) {
    WaveSettings w;
    w.amplitude = 70;  // weak: the automatic gain steps up to 10, then the windows are judged
    const std::vector<int> samples = test::Record(w, false, 60).samples;
    OfflineOptions options;
    // Keeps the run going after a good verdict, so that the table covers the whole recording.
    options.restart = true;
    std::ostringstream text, csv;
    const OfflineResult r = RunOffline(samples, options, text);
    WriteCsv(r, csv);

    std::istringstream lines(csv.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line,
              "block,end_sample,time_s,amplitude,pulse_rate_shown,gain_step,verdict,robust_rate,"
              "confident");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) rows.push_back(Split(line));
    ASSERT_EQ(rows.size(), r.blocks.size());
    // 12000 / 430 is 27.9: 27 full blocks end at sample 11610, and the 390 samples left over get
    // no row.
    ASSERT_EQ(rows.size(), 27u);  // 60 s of 200 samples, 430 a block
    bool stepped = false, judged = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& c = rows[i];
        ASSERT_EQ(c.size(), 9u) << line;
        EXPECT_EQ(c[0], std::to_string(i + 1));
        EXPECT_EQ(c[1], std::to_string(430 * (i + 1)));
        // The time follows from the end sample: block 1 ends at 430 / 200 = 2.15 s.
        EXPECT_DOUBLE_EQ(std::stod(c[2]), 430.0 * (i + 1) / 200);
        EXPECT_EQ(c[3], std::to_string(r.blocks[i].amplitude));
        EXPECT_EQ(c[4], std::to_string(r.blocks[i].pulseRate));
        // An arrow marks a row where the gain changed. One such row is enough, as is one good
        // verdict below.
        stepped |= c[5].find("->") != std::string::npos;
        judged |= c[6] == "good";
        EXPECT_TRUE(c[6].empty() || c[6] == "good" || c[6] == "not good") << c[6];
        EXPECT_TRUE(c[8] == "1" || c[8] == "0");
        // The robust rate is checked from the fourth block on, after 1290 samples or 6.45 s. From
        // there the cell must hold a number, since stod throws on an empty one.
        if (i >= 3) {
            EXPECT_NEAR(std::stod(c[7]), 72, 3) << i;
            EXPECT_EQ(c[8], "1") << i;
        }
    }
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(judged);
    // The very first block already raises the gain, from 3 to 5.
    EXPECT_EQ(rows[0][5], "3->5");
}

}  // namespace
}  // namespace orv
