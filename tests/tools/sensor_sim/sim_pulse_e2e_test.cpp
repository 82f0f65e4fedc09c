// The simulator in pulse mode over its pseudo-terminal, reached as COM n through the port map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/tools/sensor_sim/sim_process.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own simulator and serial line. A test first calls Open, which starts the
// simulator and connects the line, then exchanges bytes through Command or SampleFor. Tests that
// compare with a file the simulator writes call sim_.Stop() before reading it, so that the file is
// complete.
class PulseSimTest : public ::testing::Test {
  protected:
    // The test's name becomes the folder tag. For a parameterised test it contains a slash, as in
    // "Name/EightBit", which gives a nested folder.
    PulseSimTest() : sim_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // The order matters: ResolveComPort can find the COM link only once Start has seen it appear.
    // The function returns void because the ASSERT macros need that.
    void Open(std::vector<std::string> args) {
        args.insert(args.begin(), "pulse");
        ASSERT_TRUE(sim_.Start(kCom, args));
        ASSERT_TRUE(line_.Open(ResolveComPort(kCom)));
        ASSERT_TRUE(line_.Configure({115200, 'n', 8, 1}));
    }
    // Returns early once replyLength bytes are in, or with fewer after 2 s. It can also return
    // more, since whatever arrived in the same read is kept; SampleFor depends on that.
    Bytes Command(const Bytes& cmd, size_t replyLength) {
        EXPECT_TRUE(line_.Write(cmd.data(), cmd.size()));
        Bytes got;
        ReadAtLeast(line_, got, replyLength, 2000);
        return got;
    }
    // Starts sampling, reads for ms, stops; returns the sample bytes between the two replies.
    Bytes SampleFor(int ms) {
        Bytes start = Command({0x20, 0x32}, 2);
        EXPECT_GE(start.size(), 2u);
        // The first samples may come in the same read as the two-byte start reply, so everything
        // after those two bytes already belongs to the stream.
        Bytes stream(start.begin() + 2, start.end());
        const Bytes more = ReadFor(line_, ms);
        stream.insert(stream.end(), more.begin(), more.end());
        const Bytes stop = {0x20, 0x33};
        EXPECT_TRUE(line_.Write(stop.data(), stop.size()));
        // Nothing follows the stop reply, so the stream ends with it.
        for (const Deadline d(2000); !d.Expired();) {
            // Samples of 32 and 51 look just like the stop reply, so a match counts only at the
            // very end of what has arrived, never in the middle.
            if (stream.size() >= 2 && stream[stream.size() - 2] == 0x20 && stream.back() == 0x33)
                break;
            const Bytes tail = ReadFor(line_, 50);
            stream.insert(stream.end(), tail.begin(), tail.end());
        }
        EXPECT_GE(stream.size(), 2u);
        EXPECT_EQ(Bytes(stream.end() - 2, stream.end()), stop);
        // Drops the stop reply, leaving only sample bytes for the callers to count and compare.
        stream.resize(stream.size() - 2);
        return stream;
    }
    // Gives an empty list if the log does not exist.
    std::vector<int> LoggedSamples() {
        std::vector<int> v;
        std::istringstream in(sim_.ReadFile("samples.txt"));
        for (int s; in >> s;) v.push_back(s);
        return v;
    }

    static constexpr int kCom = 71;
    // Declared before line_, so it is destroyed after it: the line object goes first, then the
    // simulator is stopped and its folder removed.
    SimProcess sim_;
    CSerialLine line_;
};

TEST_F(PulseSimTest, EveryCommandGetsItsAnswer) {
    Open({"--serial", "A1B2C3D4"});
    struct Row {
        Bytes cmd, reply;
    };
    // A reply repeats the two command bytes, and an argument byte is not echoed. The serial
    // option's hex digits follow in pairs, so "A1B2C3D4" comes back as A1 B2 C3 D4.
    const Row table[] = {{{0x20, 0x31}, {0x20, 0x31, 0xA1, 0xB2, 0xC3, 0xD4}},
                         {{0x20, 0x34, 0x07}, {0x20, 0x34}},
                         {{0x20, 0x35, 0x00}, {0x20, 0x35}},
                         {{0x20, 0x37, 0x00}, {0x20, 0x37}},
                         {{0x20, 0x33}, {0x20, 0x33}}};
    for (const Row& r : table) EXPECT_EQ(Command(r.cmd, r.reply.size()), r.reply) << int(r.cmd[1]);
    // At 200 Hz, 200 ms would bring about 40 samples if sampling were already running.
    EXPECT_TRUE(ReadFor(line_, 200).empty()) << "nothing is sent before sampling starts";
}

// The second open must be tried while line_ still holds the port, and the hang-up can be seen only
// after the simulator has ended.
TEST_F(PulseSimTest, PortIsExclusiveAndItsEndIsAHangUp) {
    Open({});
    CSerialLine second;
    EXPECT_FALSE(second.Open(ResolveComPort(kCom)));
    EXPECT_EQ(sim_.Stop(), 0);
    EXPECT_EQ(ResolveComPort(kCom), "") << "the link goes with the simulator";
    Bytes rest;
    // Takes up any bytes still waiting; it returns at the hang-up, so the Read below must report
    // that state again.
    ReadAtLeast(line_, rest, 1, 1000);
    std::uint8_t buf[8];
    EXPECT_EQ(line_.Read(buf, sizeof buf).state, ReadResult::State::HangUp);
}

// No width option is passed to the simulator: the serial number alone selects one or two bytes per
// sample.
struct StreamCase {
    const char* serial;
    size_t width;
};

class PulseStreamTest : public PulseSimTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(PulseStreamTest, SamplesArriveAtTwoHundredHertzAsLogged) {
    const StreamCase c = GetParam();
    Open({"--serial", c.serial, "--sample-log", sim_.Path("samples.txt")});
    // Taken before the start command, so the measured time also covers the start and stop
    // exchanges and the rate comes out slightly low.
    const std::int64_t t0 = static_cast<std::int64_t>(GetTickCount());
    const Bytes stream = SampleFor(2500);
    const double seconds = static_cast<double>(GetTickCount() - static_cast<Tick>(t0)) / 1000.0;
    // With two-byte samples, a single lost byte would leave an odd length here.
    ASSERT_EQ(stream.size() % c.width, 0u);
    std::vector<int> got;
    for (size_t i = 0; i < stream.size(); i += c.width) {
        if (c.width == 2) {
            ASSERT_LE(stream[i + 1], 1) << "16-bit samples are 0..511";
        }
        // The low byte comes first: 44 then 1 gives 44 + 256 = 300, and 255 then 1 gives the
        // maximum, 511.
        got.push_back(c.width == 2 ? stream[i] + 256 * stream[i + 1] : stream[i]);
    }
    ASSERT_EQ(sim_.Stop(), 0);
    EXPECT_EQ(got, LoggedSamples());
    // A loose sanity bound on the rate: far from 200 Hz means the schedule is broken.
    EXPECT_GT(static_cast<double>(got.size()) / seconds, 120.0);
    EXPECT_LT(static_cast<double>(got.size()) / seconds, 280.0);
}

INSTANTIATE_TEST_SUITE_P(Widths, PulseStreamTest,
                         ::testing::Values(StreamCase{"78563412", 1}, StreamCase{"78563440", 2}),
                         [](const auto& info) {
                             return info.param.width == 1 ? "EightBit" : "SixteenBit";
                         });

TEST_F(PulseSimTest, GainChangesTheAmplitudeUpToClipping) {
    // Noise is off so that the extremes come from the wave itself.
    Open({"--noise", "0", "--gain", "2"});
    const auto amplitude = [](const Bytes& s) {
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        return *hi - *lo;
    };
    const int low = amplitude(SampleFor(1200));
    EXPECT_EQ(Command({0x20, 0x34, 0x06}, 2), (Bytes{0x20, 0x34}));
    const int high = amplitude(SampleFor(1200));
    // Going from gain 2 to 6 compounds to 1.25^4, about 2.44, so a factor of 2 leaves some margin.
    EXPECT_GT(high, 2 * low) << low << " -> " << high;  // four steps of 25%
    // 0x14 is gain 20, high enough to push the wave against both ends of the byte range.
    EXPECT_EQ(Command({0x20, 0x34, 0x14}, 2), (Bytes{0x20, 0x34}));
    const Bytes clipped = SampleFor(1200);
    EXPECT_EQ(*std::min_element(clipped.begin(), clipped.end()), 0);
    EXPECT_EQ(*std::max_element(clipped.begin(), clipped.end()), 255);
}

// On a port the truth file follows the samples sent: every beat's time lies within them, on the
// received wave's peak, and no beat the samples reached is left out.
TEST_F(PulseSimTest, TruthFileFollowsTheSamplesSent) {
    Open({"--noise", "0", "--amplitude", "120", "--hrv-sdnn", "60", "--hrv-rmssd", "50",
          "--beats-out", sim_.Path("beats.csv")});
    const Bytes stream = SampleFor(3000);
    ASSERT_EQ(sim_.Stop(), 0);
    std::istringstream in(sim_.ReadFile("beats.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "time_s,interval_ms,kind");
    // stod stops at the first comma, so only the time_s column is read.
    std::vector<double> times;
    while (std::getline(in, line)) times.push_back(std::stod(line));
    ASSERT_GE(times.size(), 2u);
    // Sample 0 is at time zero, so 601 samples end at 600 / 200 = 3.0 s.
    const double end = static_cast<double>(stream.size() - 1) / 200.0;
    EXPECT_LE(times.back(), end);
    EXPECT_GT(times.back(), end - 1.3) << "the last beat the samples reached is told";
    for (const double t : times) {
        const long at = std::lround(t * 200.0);
        // The search window is 8 samples (40 ms) on each side; beats too close to either end to
        // have a full window are skipped.
        if (at < 8 || at + 8 >= static_cast<long>(stream.size())) continue;
        const auto top = std::max_element(stream.begin() + at - 8, stream.begin() + at + 9);
        EXPECT_LE(std::abs(top - (stream.begin() + at)), 1) << "beat at " << t << " s";
    }
}

TEST_F(PulseSimTest, RecordFileIsReplayedInALoop) {
    std::vector<int> record;
    {
        // The block closes the file, so the record is fully written before the simulator opens it.
        std::ofstream out(sim_.Path("record.txt"), std::ios::binary);
        for (int i = 0; i < 50; ++i) {
            // Gives 40, 77, 114 and so on, all different and at most 239. They fit in a byte, and
            // a skipped or repeated sample shows up at once.
            record.push_back(40 + (i * 37) % 200);
            out << record.back() << " \r\n";
        }
    }
    Open({"--replay", sim_.Path("record.txt")});
    const Bytes stream = SampleFor(1000);
    // More than 100 samples means that the 50-value record has wrapped around at least twice.
    ASSERT_GT(stream.size(), 100u);
    for (size_t i = 0; i < stream.size(); ++i) ASSERT_EQ(stream[i], record[i % record.size()]) << i;
}

// --write: a record file straight from the sensor's samples, with no port and no program.
TEST(PulseSimWrite, WritesARecordFileWithoutAPort) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orv-sim-write-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "record.txt", std::ios::binary);
        // Values reach beyond 255, for example 410 at i = 10, hence --16bit in the command below.
        for (int i = 0; i < 50; ++i) out << 40 + (i * 37) % 400 << " \r\n";
    }
    const std::string command = std::string("'") + ORV_SENSOR_SIM + "' pulse --16bit --replay '" +
                                (dir / "record.txt").string() + "' --duration 1 --write '" +
                                (dir / "written.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "written.txt", std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ASSERT_EQ(line, std::to_string(40 + (n % 50 * 37) % 400) + " \r") << n;
        ++n;
    }
    EXPECT_EQ(n, 200);  // one second at 200 samples per second
    // The target's folder does not exist, so the output file cannot be created.
    const std::string refused = std::string("'") + ORV_SENSOR_SIM +
                                "' pulse --duration 1 --write '" +
                                (dir / "missing" / "w.txt").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(refused.c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A second simulator on a COM number that a running one holds takes nothing: it says who holds
// the link and which number is free, and the first one's link stays.
TEST(PulseSimBusyCom, ASecondSimulatorRefusesALiveLinkAndNamesAFreeNumber) {
    // The constructor sets XDG_CONFIG_HOME for this process; the shell command below inherits it
    // and so uses the same port map.
    SimProcess first("busy-com");
    ASSERT_TRUE(first.Start(3, {"pulse"}));
    const std::string link = std::filesystem::read_symlink(first.Path("orv/ports/COM3")).string();
    const std::string err = first.Path("second.err");
    const std::string command =
        std::string(ORV_SENSOR_SIM) + " pulse --com 3 --duration 1 >/dev/null 2>" + err;
    const int status = std::system(command.c_str());
    // Checking WIFEXITED first tells a refusal with an error status from death by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    const std::string told = first.ReadFile("second.err");
    EXPECT_NE(told.find("cannot register COM3: COM3 already leads to " + link +
                        ", held by sensor-sim (pid"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("COM4 is free: try --com 4"), std::string::npos) << told;
    EXPECT_EQ(std::filesystem::read_symlink(first.Path("orv/ports/COM3")).string(), link);
    EXPECT_EQ(first.Stop(), 0);
}

}  // namespace
}  // namespace orv
