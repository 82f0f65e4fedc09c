// zintra-capture end to end: the simulator plays the receiver on a pseudo-terminal and the
// tool listens to it as a separate process. The simulator's log of every intact frame it sent
// is the reference for the protocol log; the protocol log in turn for the data log and the
// counts the tool prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "tests/edf/edf_read.h"
#include "tests/tools/sensor_sim/sim_process.h"
#include "tests/tools/zintra_capture/capture_process.h"
#include "tests/zintra/log_lines.h"

namespace orv {
namespace {

using test::CaptureProcess;
using test::FindRun;
using test::HexBytes;
using test::ReadLines;
using test::SampleLine;

constexpr int kCom = 75;
constexpr const char* kDataLogFailed = "数据日志文件无法写入，该日志已关闭!";
constexpr const char* kProtocolLogFailed = "协议日志文件无法写入，该日志已关闭!";
constexpr const char* kPortLost = "通信端口已断开!";

// The simulator with its frame log, and the tool's output files beside it.
struct CaptureOnSim {
    explicit CaptureOnSim(const std::string& tag) : sim(tag), capture(sim.Path("capture")) {}

    bool StartSim(std::vector<std::string> args) {
        args.insert(args.begin(), "wireless");
        args.insert(args.end(), {"--frame-log", FrameLog()});
        return sim.Start(kCom, args);
    }
    bool StartCapture(std::vector<std::string> args) {
        args.insert(args.begin(), {"--com", std::to_string(kCom)});
        return capture.Start(args);
    }
    // Waits until the tool says it listens; false when it never does.
    bool WaitListening() {
        for (const Deadline d(5000); !d.Expired(); Sleep(20))
            if (capture.Out().find("listening on") != std::string::npos) return true;
        return false;
    }
    std::string FrameLog() const { return sim.Path("frames.txt"); }
    std::string Pro() const { return sim.Path("pro.txt"); }
    std::string Data() const { return sim.Path("data.txt"); }

    SimProcess sim;
    CaptureProcess capture;
};

const std::vector<std::string> kFiveNoisySensors = {
    "--sensor",        "addr=0x11,battery=91,period=20,samples=20",         //
    "--sensor",        "addr=0x22,battery=72,gain=5,period=25,samples=10",  //
    "--sensor",        "addr=0x33,battery=53,period=40,samples=40",         //
    "--sensor",        "addr=0x44,battery=34,period=50,samples=30",         //
    "--sensor",        "addr=0x55,battery=15,period=100,samples=80",        //
    "--junk-every",    "7",
    "--corrupt-every", "11",
    "--duration",      "60"};

// The sensor lines of the summary, which follows the line that starts with how.
std::map<int, std::uint64_t> SummaryCounts(const std::string& out, const std::string& how) {
    std::map<int, std::uint64_t> counts;
    const size_t at = out.find(how);
    if (at == std::string::npos) return counts;
    static const std::regex line(R"(\n  ([0-9A-F]{2})  frames +([0-9]+))");
    const std::string summary = out.substr(at);
    for (std::sregex_iterator it(summary.begin(), summary.end(), line), end; it != end; ++it)
        counts[std::stoi((*it)[1], nullptr, 16)] = std::stoull((*it)[2]);
    return counts;
}

std::map<int, std::uint64_t> LoggedCounts(const std::vector<std::string>& logged) {
    std::map<int, std::uint64_t> counts;
    for (const std::string& line : logged) ++counts[HexBytes(line).at(2)];
    return counts;
}

// The data log lines the sensor at addr should have had: its frames' samples from its second
// frame on (the first is what makes it the shown sensor).
std::vector<std::string> ExpectedData(const std::vector<std::string>& logged, int addr) {
    std::vector<std::string> data;
    bool first = true;
    for (const std::string& line : logged) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        if (f.at(2) != addr) continue;
        if (!first) data.push_back(SampleLine(f));
        first = false;
    }
    return data;
}

// Whole frames only: each line has as many bytes as its count byte says.
bool AllWholeFrames(const std::vector<std::string>& logged) {
    return std::all_of(logged.begin(), logged.end(), [](const std::string& line) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        return f.size() >= 8 && f.size() == f[6] + 8u;
    });
}

// The protocol log holds the frames sent, in order: all of them in one unbroken run, or, when
// the tool says it dropped bytes (a machine so busy that frame handling fell a staging ring
// behind the line), those it kept, each one sent.
::testing::AssertionResult LoggedAsSent(const std::vector<std::string>& logged,
                                        const std::vector<std::string>& sent,
                                        const std::string& out) {
    if (FindRun(logged, sent) >= 0) return ::testing::AssertionSuccess();
    if (out.find("bytes dropped") != std::string::npos) {
        size_t at = 0;
        for (const std::string& line : logged) {
            while (at < sent.size() && sent[at] != line) ++at;
            if (at == sent.size())
                return ::testing::AssertionFailure() << "a frame never sent: " << line << "\n"
                                                     << out;
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the protocol log is not an unbroken run of the frames sent, and the tool dropped "
              "nothing\n"
           << out;
}

// Checks each EDF+ file in dir against the frames logged: near its sensor's rate, its frames'
// samples in order once the records filled in for lost frames are taken out. Returns the
// number of files.
int CheckEdfFiles(const std::string& dir, const std::vector<std::string>& logged,
                  const std::map<int, double>& rates) {
    std::map<int, std::vector<int>> sentSamples;
    for (const std::string& line : logged) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        sentSamples[f.at(2)].insert(sentSamples[f.at(2)].end(), f.begin() + 7, f.end() - 1);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const int addr = std::stoi(name.substr(7, 2), nullptr, 16);
        const test::EdfContents e = test::ReadEdf(entry.path().string());
        EXPECT_TRUE(e.ok) << name;
        if (!e.ok) continue;
        ++files;
        // The rate comes from the first two seconds' arrival times, which a busy machine
        // bunches and delays by tens of milliseconds; the exact rate from steady arrivals is the
        // unit test's (SensorEdf.OneFileASensorAtItsOwnRateEverySampleInTime). Here: the
        // sensor's rate to within half of it either way.
        const double rate = e.perRecord[0] / e.recordSeconds;
        EXPECT_GT(rate, rates.at(addr) / 2) << name;
        EXPECT_LT(rate, rates.at(addr) * 2) << name;
        std::vector<int> samples = e.samples[0];
        for (auto it = e.annotations.rbegin(); it != e.annotations.rend(); ++it) {
            if (it->text.find("frames missing") == std::string::npos) continue;
            const auto first = static_cast<std::ptrdiff_t>(
                std::lround(it->seconds / e.recordSeconds) * e.perRecord[0]);
            samples.erase(samples.begin() + first,
                          samples.begin() + first + std::stoi(it->text) * e.perRecord[0]);
        }
        EXPECT_EQ(samples, sentSamples[addr]) << name;
    }
    return files;
}

TEST(ZintraCaptureEndToEnd, ProtocolLogHoldsEveryIntactFrameAndDataLogTheChosenSensor) {
    CaptureOnSim run("capture-five");
    ASSERT_TRUE(run.StartSim(kFiveNoisySensors));
    const std::string edfDir = run.sim.Path("edf");
    ASSERT_TRUE(
        run.StartCapture({"--protocol-log", run.Pro(), "--data-log", run.Data(), "--address",
                          "0x33", "--edf-dir", edfDir, "--seconds", "8", "--report", "2"}));
    ASSERT_EQ(run.capture.Wait(20000), 0) << run.capture.Err();
    const std::string out = run.capture.Out();
    EXPECT_EQ(run.capture.Err(), "");

    // Every intact frame sent while the tool listened, in order, and nothing else. The simulator
    // is stopped first, so that its frame log holds every frame it wrote, each line whole.
    run.sim.Stop();
    const std::vector<std::string> sent = ReadLines(run.FrameLog());
    const std::vector<std::string> logged = ReadLines(run.Pro());
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(LoggedCounts(logged).size(), 5u) << "every sensor is in the protocol log";
    EXPECT_TRUE(LoggedAsSent(logged, sent, out));

    // The chosen sensor's samples, one line per frame, and no other sensor's.
    EXPECT_EQ(ReadLines(run.Data()), ExpectedData(logged, 0x33));

    // The lines every 2 s and the summary: the five sensors, with as many frames as were logged.
    EXPECT_NE(out.find("[    2 s] 5 sensors"), std::string::npos) << out;
    EXPECT_NE(out.find("\n  11  frames"), std::string::npos) << out;
    // The 20 ms sensor's intact frames come no closer than its period on average (about every
    // eleventh is corrupt, and a busy machine only makes the gaps longer).
    std::smatch sensor11;
    ASSERT_TRUE(std::regex_search(
        out, sensor11, std::regex(R"(  11  frames +\d+  battery  91%  interval +([0-9.]+) ms)")))
        << out;
    EXPECT_GE(std::stod(sensor11[1].str()), 19.5) << out;
    EXPECT_NE(out.find("  data log\n"), std::string::npos) << out;
    EXPECT_EQ(SummaryCounts(out, "time up after"), LoggedCounts(logged)) << out;

    // One EDF+ file per sensor near its own rate.
    const std::map<int, double> rates = {
        {0x11, 1000}, {0x22, 400}, {0x33, 1000}, {0x44, 600}, {0x55, 800}};
    EXPECT_EQ(CheckEdfFiles(edfDir, logged, rates), 5);
}

// Every address a receiver carries, at USB speed: 256 sensors, 12,800 frames a second.
TEST(ZintraCaptureEndToEnd, EveryAddressOnALineWithoutALimit) {
    CaptureOnSim run("capture-256");
    ASSERT_TRUE(run.StartSim({"--sensors", "256", "--baud", "0", "--each", "battery=10..100",
                              "--corrupt-every", "97", "--duration", "60"}));
    const std::string edfDir = run.sim.Path("edf");
    ASSERT_TRUE(
        run.StartCapture({"--protocol-log", run.Pro(), "--data-log", run.Data(), "--address",
                          "0xC8", "--edf-dir", edfDir, "--seconds", "5", "--report", "2"}));
    ASSERT_EQ(run.capture.Wait(30000), 0) << run.capture.Err();
    const std::string out = run.capture.Out();
    EXPECT_EQ(run.capture.Err(), "");
    run.sim.Stop();
    const std::vector<std::string> logged = ReadLines(run.Pro());
    EXPECT_EQ(LoggedCounts(logged).size(), 256u);
    EXPECT_TRUE(LoggedAsSent(logged, ReadLines(run.FrameLog()), out));
    EXPECT_EQ(ReadLines(run.Data()), ExpectedData(logged, 0xC8));
    EXPECT_EQ(SummaryCounts(out, "time up"), LoggedCounts(logged)) << out;
    // The periodic lines: a summary line, the sensors first heard listed once, compactly.
    EXPECT_NE(out.find("[    2 s] 256 sensors, "), std::string::npos) << out;
    EXPECT_NE(out.find("\n  new      00 01 02 03 04 05 06 07 08 09 0A 0B\n"), std::string::npos)
        << out;
    const std::string progress = out.substr(0, out.find("time up"));
    EXPECT_LT(std::count(progress.begin(), progress.end(), '\n'), 40) << out;
    std::map<int, double> rates;
    for (int a = 0; a < 256; ++a) rates[a] = 200;
    EXPECT_EQ(CheckEdfFiles(edfDir, logged, rates), 256);
}

TEST(ZintraCaptureEndToEnd, SigtermStopsCleanlyWithEveryHandledFrameLogged) {
    CaptureOnSim run("capture-term");
    ASSERT_TRUE(run.StartSim(kFiveNoisySensors));
    ASSERT_TRUE(run.StartCapture({"--protocol-log", run.Pro(), "--data-log", run.Data()}));
    ASSERT_TRUE(run.WaitListening()) << run.capture.Err();
    Sleep(3000);
    run.capture.Signal(SIGTERM);
    ASSERT_EQ(run.capture.Wait(5000), 0) << run.capture.Err();
    const std::string out = run.capture.Out();

    const std::string raw = CaptureProcess::ReadAll(run.Pro());
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n") << "the last line is torn";
    const std::vector<std::string> logged = ReadLines(run.Pro());
    ASSERT_GT(logged.size(), 200u);
    EXPECT_TRUE(AllWholeFrames(logged));
    run.sim.Stop();  // its frame log is then whole
    EXPECT_TRUE(LoggedAsSent(logged, ReadLines(run.FrameLog()), out));
    // Every frame handled is logged, up to the stop.
    EXPECT_EQ(SummaryCounts(out, "stopped by SIGTERM"), LoggedCounts(logged)) << out;
    // Without an address the data log follows the first sensor heard.
    EXPECT_EQ(ReadLines(run.Data()), ExpectedData(logged, HexBytes(logged.front()).at(2)));
}

// An ended simulator hangs up its terminal as a pulled adapter does.
TEST(ZintraCaptureEndToEnd, PulledAdapterIsToldWithItsReasonAndEndsTheCapture) {
    CaptureOnSim run("capture-pulled");
    ASSERT_TRUE(
        run.StartSim({"--sensor", "addr=0x11,battery=91,period=20,samples=20", "--duration", "3"}));
    ASSERT_TRUE(run.StartCapture({"--protocol-log", run.Pro(), "--seconds", "30"}));
    EXPECT_EQ(run.capture.Wait(10000), 1) << "the capture did not end when the link died";

    const std::string err = run.capture.Err();
    // The dialog's text, and the system's reason on the line under it.
    EXPECT_TRUE(std::regex_search(err, std::regex(std::string(kPortLost) + "\n  .*\\S"))) << err;
    const std::string out = run.capture.Out();
    EXPECT_NE(out.find("link lost after"), std::string::npos) << out;
    const std::vector<std::string> logged = ReadLines(run.Pro());
    ASSERT_GT(logged.size(), 50u);
    EXPECT_TRUE(AllWholeFrames(logged));
    EXPECT_GE(FindRun(logged, ReadLines(run.FrameLog())), 0);
    EXPECT_EQ(SummaryCounts(out, "link lost after"), LoggedCounts(logged)) << out;
}

TEST(ZintraCaptureEndToEnd, FailedLogWriteIsToldWithItsReasonAndEndsTheCapture) {
    CaptureOnSim run("capture-full");
    ASSERT_TRUE(run.StartSim(
        {"--sensor", "addr=0x11,battery=91,period=20,samples=20", "--duration", "60"}));
    constexpr rlim_t kLimit = 4000;  // some 55 lines of 20 samples
    run.capture.LimitFileSize(kLimit);
    ASSERT_TRUE(run.StartCapture({"--protocol-log", run.Pro(), "--seconds", "20"}));
    EXPECT_EQ(run.capture.Wait(10000), 1) << "the capture did not end on the failed write";

    const std::string err = run.capture.Err();
    EXPECT_TRUE(std::regex_search(
        err, std::regex(std::string(kProtocolLogFailed) + "\n  write.*: File too large\n")))
        << err;
    EXPECT_NE(run.capture.Out().find("log failed after"), std::string::npos);
    std::vector<std::string> logged = ReadLines(run.Pro());
    ASSERT_GT(logged.size(), 40u);
    EXPECT_LE(CaptureProcess::ReadAll(run.Pro()).size(), kLimit);
    logged.pop_back();  // the line the write failed on may be torn
    EXPECT_TRUE(AllWholeFrames(logged));
}

// What stops the tool before it listens: told on stderr in the tool's words for the dialog's
// message where the dialog has one, with a distinct exit status.
TEST(ZintraCaptureEndToEnd, RefusesToStartWithTheReason) {
    SimProcess dir("capture-refused");  // a private port map without COM75
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string told;
    };
    const Case cases[] = {
        {{}, 2, "--com N is required"},
        {{"--com", "75", "--baud", "1200"}, 2, "bad value '1200' for --baud"},
        {{"--com", "75", "--address", "0x100"}, 2, "bad value '0x100' for --address"},
        {{"--com", "75", "--seconds", "-1"}, 2, "bad value '-1' for --seconds"},
        {{"--com", "75", "--protocol-log", "x", "--data-log", "x"}, 2, "must be different files"},
        {{"--com", "75", "extra"}, 2, "unexpected argument extra"},
        {{"--com", "75"}, 1, "通信端口打开失败!\n  COM75 does not exist"},
        {{"--list"}, 1, "no receiver found"},
        {{"--com", "75", "--protocol-log", dir.Path("missing/pro.txt")},
         1,
         std::string(kProtocolLogFailed) + "\n  open " + dir.Path("missing/pro.txt")},
        {{"--com", "75", "--data-log", dir.Path("missing/d.txt")},
         1,
         std::string(kDataLogFailed) + "\n  open " + dir.Path("missing/d.txt")},
        {{"--com", "75", "--data-log", dir.Path("missing/d.txt"), "--address", "5"},
         1,
         std::string(kDataLogFailed) + "\n  open " + dir.Path("missing/d.txt")},
    };
    for (const Case& c : cases) {
        CaptureProcess capture(dir.Path("refused"));
        ASSERT_TRUE(capture.Start(c.args));
        EXPECT_EQ(capture.Wait(5000), c.status) << c.told;
        EXPECT_NE(capture.Err().find(c.told), std::string::npos) << capture.Err();
    }
}

}  // namespace
}  // namespace orv
