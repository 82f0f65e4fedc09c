// The dialog's thread works the strip and the log boxes while the manager thread hands it the
// simulator's frames: nothing may be lost, torn or mixed up between the two (run under the
// thread sanitizer too).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <random>
#include <set>

#include "tests/zintra/zintra_sim_support.h"

namespace orv {
namespace {

using test::FindRun;
using test::HexBytes;
using test::Pump;
using test::ReadLines;
using test::SampleLine;

TEST(ZintraDlgThreads, ClicksKeysAndLogSwitchingWhileFramesArrive) {
    test::ZintraOnSim z("zintra-threads");
    ASSERT_TRUE(z.Start({"--sensor", "addr=0x21,period=10,samples=12",  //
                         "--sensor", "addr=0x22,period=20,samples=30",  //
                         "--sensor", "addr=0x23,period=30,samples=5",   //
                         "--sensor", "addr=0x24,period=15,samples=20",  //
                         "--junk-every", "5", "--corrupt-every", "9", "--duration", "60"}));
    test::TestZintraDlg& dlg = *z.dlg;
    QListWidget& list = dlg.DeviceList();
    // Each log opened gets a file of its own.
    std::vector<std::string> proFiles, dataFiles;
    auto answer = [&](std::vector<std::string>& files, const char* prefix) {
        files.push_back(z.sim.Path(prefix + std::to_string(files.size()) + ".txt"));
        z.prompts.answers = {files.back()};
    };

    std::mt19937 rng(3);
    const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End,  Qt::Key_Left, Qt::Key_Right,
                            Qt::Key_Up,   Qt::Key_Down, Qt::Key_A};
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 8000) {
        Pump(20);
        switch (rng() % 6) {
            case 0:
            case 1:
                if (list.count() > 0) {
                    QListWidgetItem* item =
                        list.item(static_cast<int>(rng() % static_cast<unsigned>(list.count())));
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                      list.visualItemRect(item).center());
                }
                break;
            case 2:
                QTest::keyClick(&list, keys[rng() % std::size(keys)]);
                break;
            case 3:
                if (!dlg.Model().IsLogOpen(kDataLog)) answer(dataFiles, "data");
                dlg.Button(IDC_Z_SAVE_DATA)->click();
                break;
            case 4:
                if (!dlg.Model().IsLogOpen(kProtocolLog)) answer(proFiles, "pro");
                dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
                break;
            default:
                dlg.Button(IDC_Z_AUTO_CLEAR)->click();
                break;
        }
    }
    dlg.Button(IDC_Z_OPEN)->click();
    Pump();
    ASSERT_FALSE(dlg.IsOpen());
    EXPECT_EQ(z.sim.Stop(), 0);
    EXPECT_TRUE(z.prompts.messages.empty());
    EXPECT_EQ(dlg.DeviceList().count(), 4);
    EXPECT_EQ(dlg.CurrentItemAddr(), dlg.Model().SelectedAddr());

    // Each protocol log is an unbroken run of the frames sent; each data line is the samples of
    // a frame sent.
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    const std::vector<std::string> sent = ReadLines(z.FrameLog());
    std::set<std::string> sampleLines;
    for (const std::string& line : sent) sampleLines.insert(SampleLine(HexBytes(line)));
    ASSERT_GE(proFiles.size(), 3u);
    size_t logged = 0;
    for (const std::string& path : proFiles) {
        const std::vector<std::string> lines = ReadLines(path);
        logged += lines.size();
        if (!lines.empty()) {
            EXPECT_GE(FindRun(lines, sent), 0) << path;
        }
    }
    EXPECT_GT(logged, 100u);
    ASSERT_GE(dataFiles.size(), 3u);
    for (const std::string& path : dataFiles) {
        for (const std::string& line : ReadLines(path)) {
            EXPECT_EQ(sampleLines.count(line), 1u) << line;
        }
    }
}

// The simulator ends while frames pour in and a log is being written: the manager thread's
// report of the lost link and its last frames meet the GUI thread's close.
TEST(ZintraDlgThreads, SimulatorEndingMidStreamClosesTheLinkAndTellsTheUserOnce) {
    test::ZintraOnSim z("zintra-lost");
    ASSERT_TRUE(z.Start({"--sensor", "addr=0x31,period=5,samples=20",  //
                         "--sensor", "addr=0x32,period=7,samples=40", "--duration", "60"}));
    test::TestZintraDlg& dlg = *z.dlg;
    z.prompts.answers = {z.sim.Path("pro.txt")};
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    Pump(500);
    ASSERT_EQ(dlg.DeviceList().count(), 2);
    z.sim.Stop();
    ASSERT_TRUE(test::PumpUntil([&] { return !z.prompts.messages.empty(); }));
    Pump(300);
    EXPECT_EQ(z.prompts.messages, std::vector<std::string>{kZintraPortLost});
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_FALSE(dlg.Model().IsLogOpen(kProtocolLog));
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), QString::fromUtf8(kZintraOpen));
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    EXPECT_FALSE(ReadLines(z.sim.Path("pro.txt")).empty());  // frames logged until the end
}

}  // namespace
}  // namespace orv
