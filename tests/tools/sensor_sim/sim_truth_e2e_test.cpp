// sensor-sim writes recordings with their true beats, without a port: each scenario's record
// file and truth file agree, and a bad interval list is refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sensor_sim/truth_recordings.h"

namespace orv {
namespace {

// At 200 samples per second this makes 24000 samples in each scenario's record.
constexpr double kSeconds = 120;
constexpr int kRate = 200;

// Gives each test an empty folder of its own, named by process and test, and removes it
// afterwards. The tests run the simulator to completion, then compare the files it left there;
// Text also supplies its error output for failure messages.
class SimTruthTest : public ::testing::Test {
  protected:
    SimTruthTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("orv-truth-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~SimTruthTest() override { std::filesystem::remove_all(dir_); }

    static std::vector<int> ReadRecord(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<int> v;
        for (std::string line; std::getline(in, line);) {
            EXPECT_EQ(line.substr(line.size() - 2), " \r") << "a record line: \"%d \\r\\n\"";
            // stoi stops at the space before the carriage return, so "123 \r" gives 123.
            v.push_back(std::stoi(line));
        }
        return v;
    }
    // Returns an empty string if the file does not exist.
    std::string Text(const std::string& name) const {
        std::ifstream in(dir_ / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir_;
};

// Where the record peaks near t: the highest sample within 40 ms, in samples.
long PeakNear(const std::vector<int>& v, double t) {
    const long at = std::lround(t * kRate);
    // Starting from the beat's own sample and moving only to a strictly higher one gives offset 0
    // when the top is flat. The caller must make sure that this sample lies inside the record.
    long best = at;
    for (long i = std::max(0L, at - 8); i <= at + 8 && i < static_cast<long>(v.size()); ++i)
        if (v[static_cast<size_t>(i)] > v[static_cast<size_t>(best)]) best = i;
    return best - at;
}

TEST_F(SimTruthTest, EveryScenarioGivesARecordAndTheTruthOfItsBeats) {
    for (const TruthScenario& s : TruthScenarios()) {
        TruthRecording rec;
        ASSERT_TRUE(WriteTruthRecording(ORV_SENSOR_SIM, s, dir_.string(), kSeconds, rec))
            << s.name << ": " << Text(std::string(s.name) + "-stderr.txt");
        const std::vector<int> samples = ReadRecord(rec.record);
        ASSERT_EQ(samples.size(), static_cast<size_t>(kSeconds * kRate)) << s.name;
        const std::vector<TruthFileRow> rows = ReadTruthFile(rec.truth);
        ASSERT_FALSE(rows.empty()) << s.name << ": no truth, or not its header";
        // Marks samples whose wave was replaced or cut off, where a peak cannot be expected on the
        // beat.
        std::vector<bool> hidden(samples.size(), false);  // in a dropout or clipped stretch
        std::vector<TruthFileRow> beats;
        for (const TruthFileRow& r : rows) {
            if (r.IsBeat()) {
                beats.push_back(r);
                continue;
            }
            // For a row that is not a beat, timeS is where the stretch starts and intervalMs is
            // how long it lasts.
            const auto from = static_cast<size_t>(std::lround(r.timeS * kRate));
            // One sample lasts 5 ms, so a 2000 ms stretch covers 400 samples; the end is capped at
            // the record's length.
            const size_t to =
                std::min(samples.size(), from + static_cast<size_t>(r.intervalMs / 5));
            std::fill(hidden.begin() + static_cast<long>(from),
                      hidden.begin() + static_cast<long>(to), true);
            const auto [low, high] = std::minmax_element(samples.begin() + static_cast<long>(from),
                                                         samples.begin() + static_cast<long>(to));
            if (r.kind == "dropout") {
                EXPECT_EQ(*high, 0) << s.name << " at " << r.timeS;
            }
            if (r.kind == "flat") {
                EXPECT_EQ(*low, *high) << s.name << " at " << r.timeS;
            }
            if (r.kind == "clipped") {
                EXPECT_EQ(*high, 255) << s.name << " at " << r.timeS;
            }
        }
        ASSERT_GT(beats.size(), 100u) << s.name;
        EXPECT_TRUE(std::isnan(beats[0].intervalMs)) << s.name << ": the first beat has none";
        std::vector<long> offsets;
        for (size_t i = 1; i < beats.size(); ++i) {
            // An interval must match the gap between neighbouring beat times; 0.2 ms allows for
            // rounding in the file.
            EXPECT_NEAR(beats[i].intervalMs, 1000 * (beats[i].timeS - beats[i - 1].timeS), 0.2)
                << s.name << " beat " << i + 1;
            const auto at = static_cast<size_t>(std::lround(beats[i].timeS * kRate));
            // The length test comes before hidden[at], which keeps the index in range for a beat
            // near the end.
            if (beats[i].kind == "normal" && at + 8 < samples.size() && !hidden[at])
                offsets.push_back(std::abs(PeakNear(samples, beats[i].timeS)));
        }
        // The record's own maximum, noise and all, stands on the true beat.
        std::sort(offsets.begin(), offsets.end());
        // Noise can move single peaks, so the sorted offsets are judged by rank: with 200 of them,
        // entry 100 may be 1 sample (5 ms) off and entry 190 may be 3 (15 ms).
        EXPECT_LE(offsets[offsets.size() / 2], 1) << s.name << ": median samples off";
        EXPECT_LE(offsets[offsets.size() * 95 / 100], 3) << s.name << ": 95th percentile";
        const auto count = [&](const char* kind) {
            return std::count_if(rows.begin(), rows.end(),
                                 [kind](const TruthFileRow& r) { return r.kind == kind; });
        };
        const std::string name = s.name;
        const long n = static_cast<long>(beats.size());
        // Integer division: 140 beats call for 5 ectopic ones, or 4 missed ones in that scenario.
        // The other scenarios must show none, so effects cannot leak between them.
        EXPECT_EQ(count("ectopic"), name == "ectopic" ? n / 25 : 0) << s.name;
        EXPECT_EQ(count("missed"), name == "missed" ? n / 30 : 0) << s.name;
        EXPECT_EQ(count("dropout"), name == "dropouts" ? 2 : 0) << s.name;
        EXPECT_EQ(count("flat"), name == "flat" ? 2 : 0) << s.name;
        EXPECT_EQ(count("clipped"), name == "clipped" ? 3 : 0) << s.name;
    }
}

TEST_F(SimTruthTest, IntervalListIsPlayedAndABadOneRefusedBeforeAnythingIsWritten) {
    const std::string list = (dir_ / "rr.txt").string(), rec = (dir_ / "rec.txt").string(),
                      truth = (dir_ / "beats.csv").string(), err = (dir_ / "err.txt").string();
    // The temporary stream closes at the end of the statement, so the list is on disk before the
    // program runs. The blank line must be skipped, leaving three intervals.
    std::ofstream(list) << "900\n1000\n\n850.5\n";
    ASSERT_EQ(RunProgram(ORV_SENSOR_SIM,
                         {"pulse", "--rr-file", list, "--duration", "20", "--write", rec,
                          "--beats-out", truth},
                         err),
              0)
        << Text("err.txt");
    const std::vector<TruthFileRow> rows = ReadTruthFile(truth);
    // The three intervals average about 917 ms, so 20 s holds roughly 21 of them.
    ASSERT_GT(rows.size(), 15u);
    const double want[] = {900, 1000, 850.5};
    for (size_t i = 1; i < rows.size(); ++i) {
        // The first beat has no interval, so row 1 takes 900, row 2 takes 1000, row 3 takes 850.5
        // and row 4 starts over with 900.
        EXPECT_DOUBLE_EQ(rows[i].intervalMs, want[(i - 1) % 3]) << i;
    }

    // Removes the first run's output; otherwise the existence checks at the end would find those
    // files.
    std::filesystem::remove(rec);
    std::filesystem::remove(truth);
    std::ofstream(list) << "900\n1000\nx1\n";
    EXPECT_EQ(RunProgram(ORV_SENSOR_SIM,
                         {"pulse", "--rr-file", list, "--write", rec, "--beats-out", truth}, err),
              1);
    EXPECT_EQ(
        Text("err.txt"),
        "sensor-sim: " + list + ":3: not an interval: \"x1\" (a line holds one interval in ms)\n");
    EXPECT_FALSE(std::filesystem::exists(rec));
    EXPECT_FALSE(std::filesystem::exists(truth));
}

// On Linux, /dev/full can be opened but every write to it fails for lack of space, so the error
// arises while writing rather than on opening.
TEST_F(SimTruthTest, ATruthFileThatCannotBeWrittenFailsTheRun) {
    const std::string rec = (dir_ / "rec.txt").string(), err = (dir_ / "err.txt").string();
    EXPECT_EQ(
        RunProgram(ORV_SENSOR_SIM, {"pulse", "--write", rec, "--beats-out", "/dev/full"}, err), 1);
    EXPECT_EQ(Text("err.txt"), "sensor-sim: cannot write /dev/full: No space left on device\n");
}

}  // namespace
}  // namespace orv
