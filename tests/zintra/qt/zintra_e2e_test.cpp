// zintra end to end: the simulator plays the receiver on a pseudo-terminal and the dialog opens
// it with its own button, fills its strip and writes both logs. The simulator's log of every
// intact frame it sent is the reference.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <set>

#include "platform/clock.h"
#include "tests/zintra/zintra_sim_support.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {
namespace {

using test::FindRun;
using test::HexBytes;
using test::Pump;
using test::ReadLines;
using test::SampleLine;

QString Q(const char* text) { return QString::fromUtf8(text); }

std::vector<QString> Sorted(std::vector<QString> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(ZintraEndToEnd, FiveSensorsWithNoiseFillTheStripAndBothLogsHoldExactlyTheIntactFrames) {
    test::ZintraOnSim z("zintra-five");
    ASSERT_TRUE(z.Start({"--sensor", "addr=0x11,battery=91,period=20,samples=20",         //
                         "--sensor", "addr=0x22,battery=72,gain=5,period=25,samples=10",  //
                         "--sensor", "addr=0x33,battery=53,period=40,samples=40",         //
                         "--sensor", "addr=0x44,battery=34,period=50,samples=30",         //
                         "--sensor", "addr=0x55,battery=15,period=100,samples=80",        //
                         "--junk-every", "7", "--corrupt-every", "11", "--duration", "60"}));
    test::TestZintraDlg& dlg = *z.dlg;
    const std::string proPath = z.sim.Path("pro.txt");
    const std::string dataPath = z.sim.Path("data.txt");
    // The protocol log opens first and closes last, so the data log's frames lie within it.
    z.prompts.answers = {proPath, dataPath};
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    ASSERT_TRUE(dlg.Button(IDC_Z_SAVE_PROTOCOL)->isChecked());
    ASSERT_TRUE(dlg.Model().IsLogOpen(kDataLog));

    Pump(20000);
    const int shown = dlg.Model().SelectedAddr();
    const std::vector<QString> items = dlg.Items();
    dlg.Button(IDC_Z_OPEN)->click();  // closes the data log, the protocol log, then the link
    ASSERT_FALSE(dlg.IsOpen());
    EXPECT_EQ(z.sim.Stop(), 0);

    EXPECT_EQ(Sorted(items), (std::vector<QString>{Q("传感器_11\n[91%]"), Q("传感器_22\n[72%]"),
                                                   Q("传感器_33\n[53%]"), Q("传感器_44\n[34%]"),
                                                   Q("传感器_55\n[15%]")}));
    EXPECT_EQ(dlg.CurrentItemAddr(), shown);
    EXPECT_EQ(dlg.OverrunBytes(), 0u);
    EXPECT_TRUE(z.prompts.messages.empty());

    // Every intact frame sent while the log was open, in order, and nothing else: a run of
    // the simulator's own log that misses only what was sent before the log opened and after
    // it closed.
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    const std::vector<std::string> sent = ReadLines(z.FrameLog());
    const std::vector<std::string> logged = ReadLines(proPath);
    std::set<std::string> senders;  // the address byte of each line, "F0 C0 11 ..."
    for (const std::string& line : logged) senders.insert(line.substr(6, 2));
    ASSERT_EQ(senders.size(), 5u) << "every sensor is in the protocol log";
    const long at = FindRun(logged, sent);
    ASSERT_GE(at, 0) << "the protocol log is not an unbroken run of the frames sent";
    EXPECT_LT(static_cast<size_t>(at), sent.size() / 5);

    // The data log: the shown sensor's samples, one line per frame, within the same run.
    std::vector<std::string> shownSamples;
    for (const std::string& line : logged) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        if (f[2] == shown) shownSamples.push_back(SampleLine(f));
    }
    const std::vector<std::string> data = ReadLines(dataPath);
    ASSERT_GT(data.size(), 100u);
    EXPECT_GE(FindRun(data, shownSamples), 0)
        << "the data log is not an unbroken run of the shown sensor's frames";
    EXPECT_GE(data.size() + 10, shownSamples.size());
}

// Every address a receiver carries, at USB speed: the strip lists all 256, both logs hold every
// intact frame, the shown sensor's wave holds its latest samples.
TEST(ZintraEndToEnd, EveryAddressOnALineWithoutALimitFillsTheStripAndBothLogs) {
    test::ZintraOnSim z("zintra-256");
    ASSERT_TRUE(z.Start({"--sensors", "256", "--baud", "0", "--each", "battery=1..100",
                         "--corrupt-every", "89", "--duration", "60"}));
    test::TestZintraDlg& dlg = *z.dlg;
    const std::string proPath = z.sim.Path("pro.txt");
    const std::string dataPath = z.sim.Path("data.txt");
    z.prompts.answers = {proPath, dataPath};
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    ASSERT_TRUE(test::PumpUntil([&] { return dlg.DeviceList().count() == 256; }, 10000));
    Pump(3000);
    // Another sensor, chosen while every address talks.
    dlg.Model().SelectDevice(0xC8);
    Pump(2000);
    // Its figures: the mean interval of a 5-second window, exact however the frames bunch.
    ASSERT_TRUE(test::PumpUntil([&] { return !dlg.Text(IDC_Z_RATE).isEmpty(); }, 10000));
    EXPECT_TRUE(dlg.Text(IDC_Z_RATE).startsWith("20(")) << dlg.Text(IDC_Z_RATE).toStdString();
    const int shown = dlg.Model().SelectedAddr();
    const WaveSweep wave = dlg.WaveView().Snapshot();
    const std::vector<QString> items = dlg.Items();
    dlg.Button(IDC_Z_OPEN)->click();
    ASSERT_FALSE(dlg.IsOpen());
    EXPECT_EQ(z.sim.Stop(), 0);
    EXPECT_EQ(shown, 0xC8);
    ASSERT_EQ(items.size(), 256u);
    EXPECT_EQ(items[0xC8], Q("传感器_C8\n[78%]"));
    EXPECT_EQ(dlg.OverrunBytes(), 0u);
    EXPECT_TRUE(z.prompts.messages.empty());

    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));
    const std::vector<std::string> sent = ReadLines(z.FrameLog());
    const std::vector<std::string> logged = ReadLines(proPath);
    std::set<std::string> senders;
    for (const std::string& line : logged) senders.insert(line.substr(6, 2));
    EXPECT_EQ(senders.size(), 256u);
    EXPECT_GE(FindRun(logged, sent), 0)
        << "the protocol log is not an unbroken run of the frames sent";
    // The data log follows the shown sensor, ending with 0xC8's frames; the wave holds 0xC8's
    // latest samples.
    std::map<int, std::vector<std::string>> samplesOf;
    std::vector<WaveSample> shownWave;
    for (const std::string& line : logged) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        samplesOf[f[2]].push_back(SampleLine(f));
        if (f[2] == shown) shownWave.insert(shownWave.end(), f.begin() + 7, f.end() - 1);
    }
    const std::vector<std::string> data = ReadLines(dataPath);
    ASSERT_GT(data.size(), 100u);
    EXPECT_GE(FindRun({data.end() - 40, data.end()}, samplesOf[shown]), 0);
    ASSERT_GE(wave.pointCount, 8);
    EXPECT_NE(std::search(shownWave.begin(), shownWave.end(), wave.points.begin(),
                          wave.points.begin() + wave.pointCount),
              shownWave.end())
        << "the wave is not a run of the shown sensor's samples";
}

// The sweep runs on the tick counts, so the test runs them five times faster than real time:
// the clock follows real time times five, and a sensor silent after one second goes offline
// some six seconds later.
TEST(ZintraEndToEnd, SilentSensorIsDrawnSilentThenClearedThirtyToThirtyFiveSecondsOn) {
    constexpr int kSpeed = 5;
    constexpr Tick kStart = 1000000;
    FakeClock clock(kStart);
    ScopedClock scoped(clock);
    QElapsedTimer real;
    real.start();
    auto follow = [&] { clock.Set(kStart + static_cast<Tick>(kSpeed * real.elapsed())); };

    test::ZintraOnSim z("zintra-silent");
    ASSERT_TRUE(z.Start({"--sensor", "addr=0x0A,battery=80,period=20,samples=10",  //
                         "--sensor", "addr=0x0B,battery=70,period=50,samples=10,silent-after=1000",
                         "--sensor", "addr=0x0C,battery=60,period=100,samples=10",  //
                         "--duration", "60"}));
    test::TestZintraDlg& dlg = *z.dlg;
    dlg.Button(IDC_Z_AUTO_CLEAR)->click();

    Tick lastHeard = 0;
    Tick removedAt = 0;
    bool listed = false;
    bool drawnSilent = false;
    while (removedAt == 0 && real.elapsed() < 15000) {
        follow();
        Pump();
        const Tick now = clock.Now();
        lastHeard = dlg.Model().WithDevices([&](const CDeviceTable& t) {
            for (int i = 0; i < t.Size(); ++i)
                if (t.At(i).addr == 0x0B) return t.At(i).lastFrameTime;
            return lastHeard;
        });
        const std::vector<QString> items = dlg.Items();
        const bool listedNow = std::any_of(items.begin(), items.end(), [](const QString& text) {
            return text.startsWith(Q("传感器_0B"));
        });
        drawnSilent |= std::count(items.begin(), items.end(), Q("传感器_0B\n[--]")) == 1;
        if (listed && !listedNow) removedAt = now;
        listed |= listedNow;
        QThread::msleep(5);
    }
    ASSERT_NE(removedAt, 0u) << "the silent sensor was never cleared";
    EXPECT_TRUE(drawnSilent);
    EXPECT_GT(removedAt - lastHeard, 30000u);
    // Sweeps come every 5 s; allow the timer's and this loop's steps, at five times speed.
    EXPECT_LE(removedAt - lastHeard, 35000u + kSpeed * 200u);
    EXPECT_EQ(Sorted(dlg.Items()),
              (std::vector<QString>{Q("传感器_0A\n[80%]"), Q("传感器_0C\n[60%]")}));
}

}  // namespace
}  // namespace orv
