/*
 * Feeds CPulseRate synthetic sample blocks whose peaks and troughs sit at known positions, and
 * compares the returned rate, the trace lines, the debug file and the object's public state with
 * values worked out by hand. Successive calls on one object stand for consecutive blocks, because
 * the last peak and trough positions and the rate history carry over between calls. The order of
 * calls within a test therefore matters, and a fresh object starts a new recording. The fixture
 * gives each test its own debug directory and trace capture.
 */
#include "pulse/analysis/pulse_rate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/trace.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Block = std::vector<WaveSample>;

// A flat line at base with one-sample spikes of height top at the given positions.
Block Spikes(std::vector<int> peaks, int count = 430, int base = 100, int top = 200) {
    // Positions in peaks must lie within 0..count-1, as the indexing below is unchecked.
    Block b(static_cast<size_t>(count), static_cast<WaveSample>(base));
    for (int p : peaks) b[static_cast<size_t>(p)] = static_cast<WaveSample>(top);
    return b;
}

// A triangle wave between 100 and 200 with the given period, starting at a trough.
Block Triangle(int period, int count) {
    Block b(static_cast<size_t>(count));
    const int half = period / 2;
    for (int i = 0; i < count; ++i) {
        const int phase = i % period;
        // Mirrors the second half of the period: with period 100, phases 25 and 75 both give up =
        // 25 and so the value 150.
        const int up = phase <= half ? phase : period - phase;
        b[static_cast<size_t>(i)] = static_cast<WaveSample>(100 + up * 100 / half);
    }
    return b;
}

// Rate per minute for peaks d samples apart at 200 samples per second: 60 samples give 12000 / 60
// = 200. It divides in double and narrows once, which matters because the tests compare floats
// exactly.
float Rate(int d) { return static_cast<float>(12000.0 / d); }

class PulseRateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests that run in parallel out of each other's
        // directories.
        dir_ = fs::temp_directory_path() /
               ("orv_pulse_rate_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string DebugPath() const { return (dir_ / "KestrowDlg.txt").string(); }
    std::string DebugFile() const {
        // A file that can't be opened reads as an empty string, so tests for its absence use
        // fs::exists instead.
        std::ifstream in(DebugPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    float Calc(CPulseRate& pr, const Block& b) {
        return pr.CalculatePR(b.data(), static_cast<int>(b.size()));
    }

    fs::path dir_;
    TraceCapture trace_;
};

TEST_F(PulseRateTest, FlatOrLowBlocksReturnZeroAndChangeNothing) {
    struct Case {
        Block block;
        const char* line;
    };
    const Case cases[] = {
        {Spikes({}), "CalculatePR: nWaveHeight=0; return 0!\n"},
        {Spikes({200}, 430, 100, 129), "CalculatePR: nWaveHeight=29; return 0!\n"},
    };
    for (const Case& c : cases) {
        CPulseRate pr(DebugPath());
        // Values a fresh object doesn't hold, so that an early return that reset or shifted the
        // state would show.
        pr.lastPeakPos = -30;
        pr.lastTroughPos = -50;
        pr.prHistory[0] = 70.0f;
        pr.historyIndex = 0;
        trace_.Clear();
        EXPECT_EQ(Calc(pr, c.block), 0.0f);
        EXPECT_EQ(trace_.Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(pr.lastPeakPos, -30);
        EXPECT_EQ(pr.lastTroughPos, -50);
        EXPECT_EQ(pr.historyIndex, 0);
        EXPECT_EQ(pr.prHistory[0], 70.0f);
    }
    EXPECT_FALSE(fs::exists(DebugPath()));
}

TEST_F(PulseRateTest, HeightThirtyIsAnalysedAndFirstPeakOnlySetsTheReference) {
    CPulseRate pr(DebugPath());
    // 130 - 100 is exactly 30, the smallest height that is analysed; 29 returns early.
    EXPECT_EQ(Calc(pr, Spikes({200}, 430, 100, 130)), 0.0f);
    EXPECT_EQ(trace_.Lines(), std::vector<std::string>{
                                  "CalculatePR: maxCount=1; minCount=0; fPR1=0.0; fPR2=0.00\n"});
    // Positions are kept relative to the start of the next block, so a peak in a finished block is
    // negative: here -230.
    EXPECT_EQ(pr.lastPeakPos, 200 - 430);
    EXPECT_EQ(pr.lastTroughPos, CPulseRate::PR_NONE);
    EXPECT_EQ(pr.historyIndex, -1);
    // The text carries its own line end and the file adds one more.
    EXPECT_EQ(DebugFile(), "200(130)\n\n");
}

// The second block's peak is measured against the first block's peak, carried across the border.
TEST_F(PulseRateTest, PeakDistancesAcrossBlocks) {
    struct Case {
        int firstPeak, secondPeak;  // positions in consecutive blocks
        float result;
        bool inHistory;
        int lastPeakPos;
    };
    // The first peak at 400 becomes -30, so a second at 18 is 48 samples on and gives exactly 250,
    // still accepted into the history. At the slow end 410 samples still yield a rate and 411
    // don't.
    const Case cases[] = {
        {400, 10, 0.0f, false, -30 - 430},     // 40 apart: ignored, reference kept
        {400, 11, Rate(41), false, 11 - 430},  // 292.68: counted, but above 250
        {400, 18, 250.0f, true, 18 - 430},
        {400, 30, 200.0f, true, 30 - 430},       // 30 - (400 - 430) = 60 samples
        {400, 380, Rate(410), true, 380 - 430},  // 29.27
        {400, 381, 0.0f, false, 381 - 430},      // 411: reference moves, no rate
        {50, 100, 0.0f, false, 100 - 430},       // 480
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondPeak - (c.firstPeak - 430));
        CPulseRate pr(DebugPath());
        Calc(pr, Spikes({c.firstPeak}));
        EXPECT_EQ(Calc(pr, Spikes({c.secondPeak})), c.result);
        EXPECT_EQ(pr.lastPeakPos, c.lastPeakPos);
        EXPECT_EQ(pr.historyIndex, c.inHistory ? 0 : -1);
        EXPECT_EQ(pr.prHistory[0], c.inHistory ? c.result : 0.0f);
    }
}

TEST_F(PulseRateTest, PeaksFortySamplesApartInOneBlockAreOnePeak) {
    CPulseRate pr(DebugPath());
    Calc(pr, Spikes({100, 140}));
    EXPECT_EQ(pr.lastPeakPos, 100 - 430);
    // The reference is now -330, so the peak at 100 is 430 samples away and too far for a rate.
    // Only the 41 samples from 100 to 141 count.
    EXPECT_EQ(Calc(pr, Spikes({100, 141})), Rate(41));
    EXPECT_EQ(trace_.Lines().back(),
              "CalculatePR: maxCount=2; minCount=0; fPR1=292.7; fPR2=0.00\n");
    EXPECT_EQ(DebugFile(), "100(200)\n\n100(200)\n\n141(200)\n\n");
}

TEST_F(PulseRateTest, ABlockWithoutPeaksLeavesTheReferenceUnshifted) {
    CPulseRate pr(DebugPath());
    Calc(pr, Spikes({400}));
    // The ramp rises by 100, well over the minimum height, so the block is really analysed and not
    // turned away as flat.
    Block ramp(430);
    for (int i = 0; i < 430; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<WaveSample>(100 + i * 100 / 429);
    Calc(pr, ramp);  // rises to its last sample: no peak is ever confirmed
    EXPECT_EQ(pr.lastPeakPos, -30);
    // Measured against the stale reference: 130 samples, not the 560 that really passed.
    EXPECT_EQ(Calc(pr, Spikes({100})), Rate(130));
}

TEST_F(PulseRateTest, PeaksAndTroughsTogetherAverageTheirMeans) {
    CPulseRate pr(DebugPath());
    // Peaks fall at 50, 150, 250 and 350 and troughs at 0, 100, 200, 300 and 400. Every distance
    // is 100 samples, so both means, and their average, are 120.
    EXPECT_EQ(Calc(pr, Triangle(100, 430)), 120.0f);
    EXPECT_EQ(trace_.Lines().back(),
              "CalculatePR: maxCount=4; minCount=5; fPR1=120.0; fPR2=120.00\n");
    EXPECT_EQ(pr.lastPeakPos, 350 - 430);
    EXPECT_EQ(pr.lastTroughPos, 400 - 430);
}

TEST_F(PulseRateTest, EqualSamplesMoveTheTroughButNotThePeak) {
    Block b(430, 150);
    // On a flat trough the last equal sample, 53, is the position; on a flat peak it is the first,
    // 200.
    for (int i = 50; i <= 53; ++i) b[static_cast<size_t>(i)] = 100;
    for (int i = 200; i <= 203; ++i) b[static_cast<size_t>(i)] = 200;
    CPulseRate pr(DebugPath());
    Calc(pr, b);
    EXPECT_EQ(pr.lastTroughPos, 53 - 430);
    EXPECT_EQ(pr.lastPeakPos, 200 - 430);
}

TEST_F(PulseRateTest, HistoryOverwritesItsOldestSlotFirst) {
    // Thirteen peaks at widening intervals of 50..61 samples give twelve plausible rates.
    std::vector<int> peaks{10};
    for (int d = 50; d <= 61; ++d) peaks.push_back(peaks.back() + d);
    CPulseRate pr(DebugPath());
    Calc(pr, Spikes(peaks, 700));
    // The index starts at -1 and steps before each store, so twelve rates fill slots 0 to 9 and
    // then replace slots 0 and 1.
    EXPECT_EQ(pr.historyIndex, 1);
    EXPECT_EQ(pr.prHistory[0], Rate(60));
    EXPECT_EQ(pr.prHistory[1], Rate(61));
    for (int slot = 2; slot < 10; ++slot) EXPECT_EQ(pr.prHistory[size_t(slot)], Rate(50 + slot));
}

TEST_F(PulseRateTest, AtMostTwentyPeaksAndTroughsPerBlock) {
    // Spacing above 40 allows at most 11 per 430-sample block; a longer block shows the cap.
    CPulseRate pr(DebugPath());
    // The wave has 22 peaks and 22 troughs; those after the twentieth are dropped, which leaves
    // the last peak at 975 and the last trough at 950.
    EXPECT_EQ(Calc(pr, Triangle(50, 1100)), 240.0f);
    EXPECT_EQ(trace_.Lines().back(),
              "CalculatePR: maxCount=20; minCount=20; fPR1=240.0; fPR2=240.00\n");
    EXPECT_EQ(pr.lastPeakPos, 25 + 19 * 50 - 1100);
    EXPECT_EQ(pr.lastTroughPos, 19 * 50 - 1100);
    // Twenty peaks give 19 rates, the last at running index 18, hence slot 8. Trough rates stay
    // out of the history, or the index would have moved further.
    EXPECT_EQ(pr.historyIndex, 18 % 10);
}

TEST_F(PulseRateTest, AnUnopenableDebugFileDoesNotStopTheCalculation) {
    // The parent directory doesn't exist, so the file can't be created.
    CPulseRate pr((dir_ / "missing" / "KestrowDlg.txt").string());
    Calc(pr, Spikes({400}));
    EXPECT_EQ(Calc(pr, Spikes({30})), 200.0f);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(PulseRateTest, ResetAndHistoryMean) {
    CPulseRate pr(DebugPath());
    EXPECT_EQ(pr.HistoryMean(), 0.0f);
    pr.prHistory = {70.0f, 80.0f};
    // The mean covers only the filled slots; dividing by all ten would give 15.
    EXPECT_EQ(pr.HistoryMean(), 75.0f);
    pr.lastPeakPos = pr.lastTroughPos = -3;
    pr.historyIndex = 1;
    pr.Reset();
    EXPECT_EQ(pr.lastPeakPos, CPulseRate::PR_NONE);
    EXPECT_EQ(pr.lastTroughPos, CPulseRate::PR_NONE);
    EXPECT_EQ(pr.historyIndex, -1);
    // A mean of 0 shows that Reset clears the stored rates as well as the index.
    EXPECT_EQ(pr.HistoryMean(), 0.0f);
}

}  // namespace
}  // namespace orv
