// The simulator in wireless mode over its pseudo-terminal, its frames cut out by the engine's
// own assembler and tested with its checksum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/tools/sensor_sim/sim_process.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Hex(const Bytes& f) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < f.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", f[i]);
        s += buf;
    }
    return s;
}

class WirelessSimTest : public ::testing::Test {
  protected:
    WirelessSimTest() : sim_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // Runs the simulator, reads for ms and returns every frame the assembler cut out.
    std::vector<Bytes> Frames(std::vector<std::string> args, int ms) {
        args.insert(args.begin(), "wireless");
        args.insert(args.end(), {"--frame-log", sim_.Path("frames.txt")});
        EXPECT_TRUE(sim_.Start(kCom, args));
        CSerialLine line;
        EXPECT_TRUE(line.Open(ResolveComPort(kCom)));
        const Bytes stream = ReadFor(line, ms);
        received_ = stream.size();
        EXPECT_EQ(sim_.Stop(), 0);
        ByteRing ring(4096);
        std::vector<Bytes> frames;
        for (std::uint8_t b : stream) {
            ring.Append(b);
            AssembleFrames(ring,
                           [&](const std::uint8_t* f, int n) { frames.emplace_back(f, f + n); });
        }
        return frames;
    }
    static bool Intact(const Bytes& f) {
        return CheckSum(f.data(), static_cast<int>(f.size()) - 1) == f.back();
    }

    // The intact frames received, in order, are a run of consecutive lines of the frame log
    // (frames sent before the port was opened are purged, so the run may start late).
    void ExpectRunOfTheLog(const std::vector<Bytes>& frames) {
        std::vector<std::string> log;
        std::istringstream in(sim_.ReadFile("frames.txt"));
        for (std::string l; std::getline(in, l);) log.push_back(l.substr(0, l.find('\r')));
        std::vector<std::string> got;
        for (const Bytes& f : frames) {
            if (Intact(f)) got.push_back(Hex(f));
        }
        ASSERT_FALSE(got.empty());
        const auto first = std::find(log.begin(), log.end(), got.front());
        ASSERT_NE(first, log.end());
        ASSERT_LE(got.size(), static_cast<size_t>(log.end() - first));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), first));
    }

    static constexpr int kCom = 72;
    SimProcess sim_;
    size_t received_ = 0;
};

TEST_F(WirelessSimTest, FramesCarryEachSensorsFieldsAndPassTheChecksum) {
    const std::vector<Bytes> frames =
        Frames({"--sensor", "addr=5,battery=77,gain=6,period=10,samples=20", "--sensor",
                "addr=9,battery=12,gain=2,period=25,samples=5"},
               1500);
    std::map<int, int> perSensor;
    for (const Bytes& f : frames) {
        ASSERT_TRUE(Intact(f)) << Hex(f);
        ASSERT_TRUE(f[2] == 5 || f[2] == 9) << Hex(f);
        const bool first = f[2] == 5;
        EXPECT_EQ(f[3], first ? 6 : 2);
        EXPECT_EQ(f[4], first ? 77 : 12);
        EXPECT_EQ(f[6], first ? 20 : 5);
        ++perSensor[f[2]];
    }
    // 100 against 40 frames a second; a busy machine delays frames but never adds any.
    EXPECT_GT(perSensor[5], perSensor[9]);
    size_t inFrames = 0;
    for (const Bytes& f : frames) inFrames += f.size();
    EXPECT_LT(received_ - inFrames, 2u * 88)
        << "no noise was asked for: at most a cut frame at each end";
    ExpectRunOfTheLog(frames);
}

// A receiver drops what it hears while nobody listens: whoever opens the port late gets the
// line at its pace, not a backlog in one burst.
TEST_F(WirelessSimTest, FramesWhileNobodyListensAreDroppedNotQueued) {
    ASSERT_TRUE(sim_.Start(kCom, {"wireless", "--sensor", "addr=5,period=5,samples=80", "--sensor",
                                  "addr=9,period=5,samples=80"}));
    Sleep(
        2500);  // nobody listens long enough, and the sensors bring far more than the line carries
    CSerialLine line;
    ASSERT_TRUE(line.Open(ResolveComPort(kCom)));
    const std::int64_t started = static_cast<std::int64_t>(GetTickCount());
    const Bytes stream = ReadFor(line, 200);
    const double elapsedMs = static_cast<double>(GetTickCount() - started);
    EXPECT_EQ(sim_.Stop(), 0);
    // 115200 baud carries 11.52 bytes a millisecond; one frame more may be on its way.
    EXPECT_LE(static_cast<double>(stream.size()), elapsedMs * 11.52 + 2 * 88);
    EXPECT_GT(stream.size(), 0u);
}

// A reader that stalls long enough is taken for none: what waited for it is dropped, whole
// frames only, and the frame log names none of them, so the frames it reads on resuming are
// still a run of the log.
TEST_F(WirelessSimTest, FramesDroppedWhileTheReaderStallsAreNotInTheFrameLog) {
    ASSERT_TRUE(sim_.Start(
        kCom, {"wireless", "--baud", "0", "--frame-log", sim_.Path("frames.txt"), "--sensor",
               "addr=1,period=5,samples=80", "--sensor", "addr=2,period=5,samples=80", "--sensor",
               "addr=3,period=5,samples=80", "--sensor", "addr=4,period=5,samples=80"}));
    CSerialLine line;
    ASSERT_TRUE(line.Open(ResolveComPort(kCom)));
    Bytes stream = ReadFor(line, 300);
    // 800 frames a second fill the terminal in about a second; 1.5 s more and nobody listens.
    Sleep(4000);
    const Bytes resumed = ReadFor(line, 500);
    stream.insert(stream.end(), resumed.begin(), resumed.end());
    EXPECT_EQ(sim_.Stop(), 0);
    ByteRing ring(4096);
    std::vector<Bytes> frames;
    for (std::uint8_t b : stream) {
        ring.Append(b);
        AssembleFrames(ring, [&](const std::uint8_t* f, int n) { frames.emplace_back(f, f + n); });
    }
    for (const Bytes& f : frames) EXPECT_TRUE(Intact(f)) << Hex(f);
    // Four seconds' frames at 88 bytes could not all wait in the terminal.
    EXPECT_LT(stream.size(), 800u * 4 * 88 / 2);
    ExpectRunOfTheLog(frames);
}

TEST_F(WirelessSimTest, NoiseAndSpoiledChecksumsAsAsked) {
    const std::vector<Bytes> frames = Frames(
        {"--sensor", "addr=3,period=10,samples=8", "--junk-every", "2", "--corrupt-every", "3"},
        1500);
    ASSERT_GT(frames.size(), 60u);
    const auto spoiled =
        std::count_if(frames.begin(), frames.end(), [](const Bytes& f) { return !Intact(f); });
    EXPECT_GT(spoiled, static_cast<long>(frames.size()) / 4);
    EXPECT_LT(spoiled, static_cast<long>(frames.size()) / 2);
    size_t inFrames = 0;
    for (const Bytes& f : frames) inFrames += f.size();
    EXPECT_GT(received_, inFrames) << "noise bytes between frames";
    ExpectRunOfTheLog(frames);  // the log holds only the intact ones
}

TEST_F(WirelessSimTest, SilentSensorStopsSending) {
    const std::vector<Bytes> frames =
        Frames({"--sensor", "addr=1,period=10,samples=4,silent-after=500", "--sensor",
                "addr=2,period=10,samples=4"},
               1500);
    ASSERT_GT(frames.size(), 40u);
    EXPECT_LE(std::count_if(frames.begin(), frames.end(), [](const Bytes& f) { return f[2] == 1; }),
              50);
    EXPECT_TRUE(
        std::all_of(frames.end() - 40, frames.end(), [](const Bytes& f) { return f[2] == 2; }));
}

TEST_F(WirelessSimTest, StopsOnSignalWhileTheFastestLineIsFull) {
    std::vector<std::string> args;
    for (int addr = 1; addr <= 40; ++addr)
        args.insert(args.end(),
                    {"--sensor", "addr=" + std::to_string(addr) + ",period=1,samples=20"});
    args.insert(args.end(), {"--baud", "4000000"});
    const std::vector<Bytes> frames = Frames(args, 500);  // its Stop() must come back with 0
    EXPECT_FALSE(frames.empty());                         // how many depends on the scheduler
    ExpectRunOfTheLog(frames);
}

}  // namespace
}  // namespace orv
