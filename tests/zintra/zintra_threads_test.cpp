// The frame handler on a manager thread against the dialog's handlers on another.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "zintra/zintra_model.h"
#include "zintra_fakes.h"

namespace orv {
namespace {

using test::AnswerPrompt;
using test::MakeFrame;
using test::ReadAll;
using test::TempFolder;

int Halved(int v) { return v / 2; }

// Every line of a protocol log is a whole frame with a good checksum.
void ExpectWholeFrames(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        std::vector<std::uint8_t> bytes;
        std::istringstream hex(line);
        unsigned b = 0;
        while (hex >> std::hex >> b) bytes.push_back(static_cast<std::uint8_t>(b));
        ASSERT_GE(bytes.size(), 8u) << line;
        EXPECT_EQ(bytes.size(), bytes[6] + 8u) << line;
        EXPECT_EQ(CheckSum(bytes.data(), static_cast<int>(bytes.size()) - 1), bytes.back()) << line;
    }
}

TEST(ZintraThreads, FramesAndDialogHandlersShareTheModelSafely) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    FakeClock clock(1000);
    ScopedClock scoped(clock);
    test::RecordingView view;
    test::RecordingWave wave;
    CZintraModel model(view, wave);
    model.SetWaveFilter(&Halved);

    std::atomic<bool> done{false};
    std::atomic<int> dialogTurns{0};
    std::thread manager([&] {
        std::mt19937 rng(7);
        // Sensors come in two groups that take turns for 40 s each, so the sweep has work.
        for (int i = 0; i < 20000; ++i) {
            clock.Advance(20);
            const int group = (i / 2000) % 2;
            const int addr = group * 8 + static_cast<int>(rng() % 8);
            std::vector<std::uint8_t> samples(rng() % 20);
            for (auto& s : samples) s = static_cast<std::uint8_t>(rng());
            std::vector<std::uint8_t> frame = MakeFrame(addr, 3, 50 + addr, samples);
            if (i % 97 == 0) frame.back() ^= 0x55;  // now and then a corrupt frame
            model.OnFrameReceived(frame.data(), static_cast<int>(frame.size()));
            if (i % 2000 == 1999) {
                // The other group is 40 s silent now: let the dialog's handlers have a go.
                const int seen = dialogTurns;
                while (dialogTurns < seen + 50) std::this_thread::yield();
            }
        }
        done = true;
    });

    AnswerPrompt dataAnswer(dir.File("data.txt"));
    AnswerPrompt protoAnswer(dir.File("pro.txt"));
    std::mt19937 rng(11);
    model.SetAutoClear(true);
    while (!done) {
        const int addr = static_cast<int>(rng() % 16);
        switch (rng() % 8) {
            case 0:
                model.SelectDevice(addr);
                break;
            case 1:
                model.OnListClick(addr);
                break;
            case 2:
                model.OnListKey(kVkPageUp + static_cast<int>(rng() % 8), addr);
                break;
            case 3:
                model.ToggleLog(kDataLog, dataAnswer);
                break;
            case 4:
                model.ToggleLog(kProtocolLog, protoAnswer);
                break;
            case 5:
                model.SetFilterOn(rng() % 2 == 0);
                break;
            case 6:
                model.ClearOfflineDevices();
                break;
            default:
                model.OnTimer();
                break;
        }
        ++dialogTurns;
    }
    manager.join();
    model.CloseLogs();
    ASSERT_TRUE(model.WaitForLogs(5000));

    // The strip and the table agree, in the same order.
    const std::vector<int> items = model.ItemAddrs();
    const std::vector<int> table = model.WithDevices([](const CDeviceTable& t) {
        std::vector<int> addrs;
        for (int i = 0; i < t.Size(); ++i) addrs.push_back(t.At(i).addr);
        return addrs;
    });
    EXPECT_EQ(items, table);
    EXPECT_FALSE(view.Calls("Delete").empty());
    EXPECT_EQ(view.Calls("Insert").size() - view.Calls("Delete").size(), items.size());
    ExpectWholeFrames(ReadAll(dir.File("pro.txt")));
}

}  // namespace
}  // namespace orv
