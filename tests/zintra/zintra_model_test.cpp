/*
 * Feeds hand-made frames to a CZintraModel and checks what reaches its outputs: the calls on a
 * recording view, the points on a recording wave, the device table and the log files. Time comes
 * from a fake clock that moves only when a test advances or sets it, so intervals, frame rates and
 * silences are exact. Sensors are silent or swept only after the test moves the clock and then
 * calls OnTimer or the sweep itself. Log contents are read back only after the log is closed and
 * WaitForLogs has returned, because writer threads fill the files.
 */
#include "zintra/zintra_model.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <optional>

#include "zintra_fakes.h"

namespace orv {
namespace {

using test::AnswerPrompt;
using test::MakeFrame;
using test::ReadAll;
using test::TempFolder;
using test::ViewCall;

// What the tests read back from a sensor's record.
struct Figures {
    // Plain copies, so a test can hold them after WithDevices has returned. The field held is the
    // number of samples in the sensor's store, not the number of frames.
    int gain, battery, lastInterval, meanInterval, rateWindowFrames, held;
    std::string rateText;
};

// The member order matters. The model is built last, after the fake clock is in place and with the
// view and wave it is given already alive, and it is destroyed first.
class ZintraModelTest : public ::testing::Test {
  protected:
    static constexpr Tick kStart = 100000;

    void Feed(const std::vector<std::uint8_t>& f) {
        model.OnFrameReceived(f.data(), static_cast<int>(f.size()));
    }
    // The gain is fixed at 3, which is why the expected detail texts carry "|3|". With the
    // defaults each call adds two samples to the sensor's store, and the clock stays put: two
    // calls in a row give an interval of 0.
    void Send(int addr, int battery = 80, const std::vector<std::uint8_t>& samples = {1, 2}) {
        Feed(MakeFrame(addr, 3, battery, samples));
    }
    // Looks the address up by walking the table. An address without a record gives an empty
    // optional, which the auto-clear test uses to see the moment of removal; tests that
    // dereference the result at once must have sent a frame for that address first.
    std::optional<Figures> Device(int addr) const {
        return model.WithDevices([addr](const CDeviceTable& t) -> std::optional<Figures> {
            for (int i = 0; i < t.Size(); ++i) {
                const SensorDev& d = t.At(i);
                if (d.addr != addr) continue;
                return Figures{d.gain,         d.battery,          d.lastInterval,
                               d.meanInterval, d.rateWindowFrames, d.samples->Count(),
                               d.rateText};
            }
            return std::nullopt;
        });
    }
    // Counts the records in the table. ItemAddrs gives the items of the strip instead, so checking
    // both shows that a removal reached each of them.
    int DeviceCount() const {
        return model.WithDevices([](const CDeviceTable& t) { return t.Size(); });
    }

    FakeClock clock{kStart};
    ScopedClock scopedClock{clock};
    test::RecordingView view;
    test::RecordingWave wave;
    CZintraModel model{view, wave};
};

TEST_F(ZintraModelTest, LogsGetTheFrameAndTheShownSensorsSamples) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    AnswerPrompt dataAnswer(dir.File("data.txt"));
    AnswerPrompt protoAnswer(dir.File("pro.txt"));
    ASSERT_TRUE(model.ToggleLog(kDataLog, dataAnswer));
    ASSERT_TRUE(model.ToggleLog(kProtocolLog, protoAnswer));

    // Written out by hand with a non-zero sixth byte, which MakeFrame cannot make. The bytes
    // before the last add up to 0x1ED, and the low byte ED is the checksum.
    const std::vector<std::uint8_t> frame = {0xF0, 0xC0, 0x05, 0x01, 0x02,
                                             0x03, 0x02, 0x10, 0x20, 0xED};
    Feed(frame);  // new sensor: shown only after its samples were taken, so no data line yet
    clock.Advance(20);
    Feed(frame);
    Send(9);  // not shown: nothing in the data log
    clock.Advance(20);
    Feed(MakeFrame(5, 1, 2, {}));  // no samples: no data line
    model.CloseLogs();
    ASSERT_TRUE(model.WaitForLogs(5000));
    EXPECT_FALSE(model.IsLogOpen(kDataLog));
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));

    // Of the four frames only the second gives a data line: the first came before its sensor was
    // shown, the third is from another sensor and the fourth has no samples. The protocol log
    // takes all four.
    EXPECT_EQ(ReadAll(dir.File("data.txt")), "16,32\r\n");
    EXPECT_EQ(ReadAll(dir.File("pro.txt")),
              "F0 C0 05 01 02 03 02 10 20 ED\r\n"
              "F0 C0 05 01 02 03 02 10 20 ED\r\n"
              "F0 C0 09 03 50 00 02 01 02 11\r\n"
              "F0 C0 05 01 02 00 00 B8\r\n");
    // The first frame's samples are stored although they gave no data line, so two frames of two
    // samples make 4. The wave holds them once as well, ahead of the second frame's.
    EXPECT_EQ(Device(5)->held, 4);
    EXPECT_EQ(wave.points, (std::vector<WaveSample>{16, 32, 16, 32}));
}

TEST_F(ZintraModelTest, CorruptFrameLeavesEverythingAsItWas) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    AnswerPrompt dataAnswer(dir.File("data.txt"));
    AnswerPrompt protoAnswer(dir.File("pro.txt"));
    ASSERT_TRUE(model.ToggleLog(kDataLog, dataAnswer));
    ASSERT_TRUE(model.ToggleLog(kProtocolLog, protoAnswer));

    std::vector<std::uint8_t> bad = MakeFrame(7, 3, 80, {9, 9});
    // Three ways to be refused: one flipped checksum bit, a length that cuts off the checksum
    // byte, and a null pointer with a non-zero length. None may leave a record, a view call or a
    // log line.
    bad.back() ^= 1;
    Feed(bad);
    std::vector<std::uint8_t> shortened = MakeFrame(7, 3, 80, {9, 9});
    model.OnFrameReceived(shortened.data(), static_cast<int>(shortened.size()) - 1);
    model.OnFrameReceived(nullptr, 10);

    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_TRUE(view.Calls().empty());
    EXPECT_TRUE(wave.points.empty());
    EXPECT_EQ(wave.clears, 0);
    model.CloseLogs();
    ASSERT_TRUE(model.WaitForLogs(5000));
    EXPECT_EQ(ReadAll(dir.File("data.txt")), "");
    EXPECT_EQ(ReadAll(dir.File("pro.txt")), "");
}

TEST_F(ZintraModelTest, FirstFrameLeavesTimingFiguresEmpty) {
    Send(0x1A, 85, {});
    const Figures f = *Device(0x1A);
    EXPECT_EQ(f.lastInterval + f.meanInterval + f.rateWindowFrames + f.held, 0);
    EXPECT_EQ(f.rateText, "");
    EXPECT_EQ(f.battery, 85);
    // The fields are address, interval, rate text, gain and battery. The address is decimal here,
    // 26 for 0x1A, while the item text uses hex; the empty rate text leaves two bars side by side.
    EXPECT_EQ(view.Calls("Details").back().text, "26|0||3|85%");
}

TEST_F(ZintraModelTest, TwentyMillisecondFramesGiveFiftyPointTwoPerSecond) {
    const auto sendEvery20ms = [this](int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(20);
            Send(1);
        }
    };
    Send(1);
    sendEvery20ms(250);
    // 5000 ms after the first frame: counted, the window stays open.
    EXPECT_EQ(Device(1)->rateWindowFrames, 250);
    EXPECT_EQ(Device(1)->rateText, "");
    for (int window = 0; window < 2; ++window) {
        // The first pass adds one frame to the 250 already counted, which takes the window past
        // 5000 ms and closes it. The second pass starts from an empty window and needs all 251.
        sendEvery20ms(window == 0 ? 1 : 251);
        // 5020 ms / 251 frames = 20 ms each; (251 + 1) * 1000 / 5020 = 50.199 frames per second.
        EXPECT_EQ(Device(1)->rateText, "20(50.2f/s)");
        EXPECT_EQ(Device(1)->meanInterval, 20);
        EXPECT_EQ(Device(1)->rateWindowFrames, 0);
    }
    EXPECT_EQ(view.Calls("Details").back().text, "1|20|20(50.2f/s)|3|80%");
}

TEST_F(ZintraModelTest, FirstSensorIsShownLaterOnesOnlyListed) {
    Send(0x1A, 85, {10, 11});
    Send(0x05, 60, {20});
    Send(0x30, 40, {30});
    EXPECT_EQ(model.ItemAddrs(), (std::vector<int>{0x1A, 0x05, 0x30}));
    EXPECT_EQ(model.SelectedAddr(), 0x1A);
    const std::vector<ViewCall> inserts = view.Calls("Insert");
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0], (ViewCall{"Insert", 0x1A, "传感器_1A\n[85%]", kImageSensor}));
    EXPECT_EQ(inserts[2], (ViewCall{"Insert", 0x30, "传感器_30\n[40%]", kImageSensor}));
    EXPECT_EQ(view.Calls("Show"),
              (std::vector<ViewCall>{{"Show", 0x1A, "采样波形[传感器_1A]", -1}}));
    EXPECT_EQ(wave.points, (std::vector<WaveSample>{10, 11}));
}

// A selection of address 0 does not hold against a new sensor: 4 takes its place when it arrives.
// The selection of 4 does hold, so 5 is only listed.
TEST_F(ZintraModelTest, AddressZeroShownGivesWayToTheNextNewSensor) {
    Send(0);
    EXPECT_EQ(view.Calls("Show").size(), 1u);
    Send(4);
    EXPECT_EQ(model.SelectedAddr(), 4);
    Send(5);
    EXPECT_EQ(model.SelectedAddr(), 4);
}

TEST_F(ZintraModelTest, ItemIsRefreshedOnlyWhenAFigureChanges) {
    Send(1, 80);
    Send(2, 70);
    clock.Advance(20);
    Send(1, 80);  // interval 0 -> 20: refreshed
    Send(2, 70);
    clock.Advance(20);
    view.Clear();
    Send(1, 80);  // same battery, gain and interval
    Send(2, 70);
    EXPECT_TRUE(view.Calls().empty());
    clock.Advance(20);
    // The 20 ms step keeps the interval at 20, so the battery is the only figure that changes.
    Send(1, 79);
    Send(2, 69);
    EXPECT_EQ(view.Calls("Update"),
              (std::vector<ViewCall>{{"Update", 1, "传感器_01\n[79%]", kImageSensor},
                                     {"Update", 2, "传感器_02\n[69%]", kImageSensor}}));
    // Only the shown sensor's change refills the detail fields.
    EXPECT_EQ(view.Calls("Details"), (std::vector<ViewCall>{{"Details", -1, "1|20||3|79%", -1}}));
}

TEST_F(ZintraModelTest, SelectingShowsTheStoredSamplesFromTheOldest) {
    // Sensor 1 comes first and is shown, so the blocks of 0x1A go to its store alone and not to
    // the wave.
    Send(1);
    std::vector<std::uint8_t> block(80);
    std::vector<WaveSample> sent;
    // Sends 30 * 80 = 2400 samples, more than the store gives back. The newest 2047 are expected,
    // so the oldest point is sample 353 with the value 353 % 251 = 102. Neighbouring samples
    // always differ, so a result shifted by one place would fail.
    for (int k = 0; k < 30; ++k) {
        for (int i = 0; i < 80; ++i) block[i] = static_cast<std::uint8_t>((k * 80 + i) % 251);
        Send(0x1A, 85, block);
        sent.insert(sent.end(), block.begin(), block.end());
    }
    view.Clear();
    const int clearsBefore = wave.clears;
    model.OnListClick(0x1A);
    EXPECT_EQ(model.SelectedAddr(), 0x1A);
    EXPECT_EQ(wave.clears, clearsBefore + 1);
    EXPECT_EQ(wave.points, std::vector<WaveSample>(sent.end() - 2047, sent.end()));
    EXPECT_EQ(view.Calls("Show"),
              (std::vector<ViewCall>{{"Show", 0x1A, "采样波形[传感器_1A]", -1}}));
    EXPECT_EQ(view.Calls("Details").back().text, "26|0||3|85%");

    // Now shown: its frames feed the wave.
    Send(0x1A, 85, {7});
    EXPECT_EQ(wave.points.back(), 7);

    view.Clear();
    // Neither a click beside the items (-1) nor an address without a record may change the
    // selection or touch the view.
    model.OnListClick(-1);
    model.SelectDevice(0x77);
    EXPECT_TRUE(view.Calls().empty());
    EXPECT_EQ(model.SelectedAddr(), 0x1A);
}

// Every address a receiver carries: each sensor keeps its own figures and samples, the strip
// its arrival order, the protocol log every frame; the sweep takes the silent ones only.
TEST_F(ZintraModelTest, EveryAddressKeepsItsOwnFiguresSamplesAndPlace) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    AnswerPrompt protoAnswer(dir.File("pro.txt"));
    ASSERT_TRUE(model.ToggleLog(kProtocolLog, protoAnswer));
    // 260 rounds are enough to close the rate window, which takes 251 frames after the first, and
    // to wrap the round number past one byte. The 520 samples of each sensor still fit its store,
    // so none is lost.
    constexpr int kRounds = 260;
    for (int round = 0; round < kRounds; ++round) {
        for (int a = 0; a < 256; ++a)
            Send(a, a % 101, {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(round)});
        clock.Advance(20);
        // A receiver brings 20 rounds in 0.4 s; the loop far faster than any file (Wine's in
        // particular) takes them, which would overflow the log's buffer.
        if (round % 20 == 19) {
            ASSERT_TRUE(model.WaitForLogs(5000));
        }
    }
    std::vector<int> order(256);
    for (int a = 0; a < 256; ++a) order[static_cast<size_t>(a)] = a;
    EXPECT_EQ(model.ItemAddrs(), order);
    for (int a = 0; a < 256; ++a) {
        const std::optional<Figures> f = Device(a);
        ASSERT_TRUE(f) << a;
        EXPECT_EQ(f->battery, a % 101);
        EXPECT_EQ(f->lastInterval, 20) << a;
        EXPECT_EQ(f->rateText, "20(50.2f/s)") << a;
        EXPECT_EQ(f->held, 2 * kRounds) << a;
    }
    // This sensor was not shown while the frames came, so the wave is now filled from its store:
    // pairs of address and round, oldest first. Rounds 256 to 259 read back as 0 to 3.
    model.SelectDevice(0xC8);
    ASSERT_EQ(wave.points.size(), 2u * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(wave.points[2 * static_cast<size_t>(round)], 0xC8);
        ASSERT_EQ(wave.points[2 * static_cast<size_t>(round) + 1], round & 0xFF);
    }
    model.CloseLogs();
    ASSERT_TRUE(model.WaitForLogs(5000));
    const std::string pro = ReadAll(dir.File("pro.txt"));
    EXPECT_EQ(std::count(pro.begin(), pro.end(), '\n'), 256 * kRounds);
    EXPECT_TRUE(view.Calls("LogFailed").empty());

    // The even addresses go on, the odd ones fall silent: the sweep takes exactly those.
    model.SetAutoClear(true);
    // The 37 steps of one second leave the odd sensors silent for just over 37 s, past the offline
    // limit plus a whole sweep period. The even ones are never silent for more than a second when
    // the timer runs.
    for (Tick t = 0; t <= 36000; t += 1000) {
        for (int a = 0; a < 256; a += 2) Send(a);
        clock.Advance(1000);
        model.OnTimer();
    }
    std::vector<int> even;
    for (int a = 0; a < 256; a += 2) even.push_back(a);
    EXPECT_EQ(model.ItemAddrs(), even);
    EXPECT_EQ(DeviceCount(), 128);
}

TEST_F(ZintraModelTest, KeysShowTheSensorOfTheItemTheyLeadTo) {
    model.OnListKey(kVkEnd, -1);  // empty strip: nothing
    EXPECT_TRUE(view.Calls().empty());
    Send(1);
    Send(2);
    Send(3);
    struct Case {
        int vk, fromAddr, shown;
    };
    // The items stand in the order 1, 2, 3. Up on the first and Down on the last stay where they
    // are. With no item to start from (-1), Page Down leads to the last item, and a key that moves
    // nowhere, 'A', to the first.
    const Case cases[] = {
        {kVkEnd, 1, 3},  {kVkPageDown, -1, 3}, {kVkHome, 3, 1}, {kVkUp, 1, 1},
        {kVkDown, 3, 3}, {kVkRight, 1, 2},     {'A', -1, 1},    {kVkLeft, 3, 2},
    };
    for (const Case& c : cases) {
        model.SelectDevice(c.shown == 1 ? 2 : 1);  // so that the key's choice shows
        model.OnListKey(c.vk, c.fromAddr);
        EXPECT_EQ(model.SelectedAddr(), c.shown) << "key " << c.vk << " from " << c.fromAddr;
    }
}

TEST_F(ZintraModelTest, SilentSensorIsDrawnSilentUntilHeardAgain) {
    Send(0x1A, 85);
    clock.Advance(10000);
    model.OnTimer();
    EXPECT_TRUE(view.Calls("Update").empty());
    // Exactly 10000 ms of silence still counts as heard; one millisecond more fades the item.
    clock.Advance(1);
    model.OnTimer();
    model.OnTimer();  // drawn once, not on every tick
    EXPECT_EQ(view.Calls("Update"),
              (std::vector<ViewCall>{{"Update", 0x1A, "传感器_1A\n[--]", kImageSensorFaded}}));
    view.Clear();
    Send(0x1A, 85);
    EXPECT_EQ(view.Calls("Update"),
              (std::vector<ViewCall>{{"Update", 0x1A, "传感器_1A\n[85%]", kImageSensor}}));
}

TEST_F(ZintraModelTest, AutoClearRemovesASilentSensorThirtyToThirtyFiveSecondsOn) {
    model.SetAutoClear(true);
    Send(1);
    Send(2, 80, {5, 6});
    Tick removedAfter = 0;
    // Sensor 2 is last heard at t = 0, so t is its silence when it goes. Sensor 1 sends every
    // second and must survive the same sweeps.
    for (Tick t = 0; t <= 36000 && removedAfter == 0; t += 50) {
        clock.Set(kStart + t);
        if (t % 1000 == 0) Send(1);
        model.OnTimer();
        if (!Device(2)) removedAfter = t;
    }
    EXPECT_GT(removedAfter, kOfflineAfterMs);
    // The sweep runs only once per period, so a sensor may pass the limit just after one and wait
    // for the next. The extra 50 ms is the step of this loop.
    EXPECT_LE(removedAfter, kOfflineAfterMs + kSweepPeriodMs + 50);
    EXPECT_EQ(model.ItemAddrs(), (std::vector<int>{1}));
    EXPECT_EQ(view.Calls("Delete"), (std::vector<ViewCall>{{"Delete", 2, "", -1}}));

    // Heard again: a fresh record, appended as the last item.
    Send(2, 80, {9});
    EXPECT_EQ(model.ItemAddrs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Device(2)->held, 1);
    EXPECT_EQ(Device(2)->lastInterval, 0);
}

TEST_F(ZintraModelTest, WithoutAutoClearNoSensorIsRemoved) {
    Send(1);
    for (Tick t = 0; t <= 60000; t += 50) {
        clock.Set(kStart + t);
        model.OnTimer();
    }
    // Turning the setting on removes nothing by itself, and once it is off again the next timer
    // call leaves the long silent sensor alone.
    model.SetAutoClear(true);
    model.SetAutoClear(false);
    model.OnTimer();
    EXPECT_EQ(model.ItemAddrs(), (std::vector<int>{1}));
    model.ClearOfflineDevices();  // the sweep itself removes it
    EXPECT_TRUE(model.ItemAddrs().empty());
    EXPECT_EQ(DeviceCount(), 0);
}

// Results start at 1000, above any raw sample byte, so a value shows by its size whether it was
// filtered: 2 becomes 1004.
int Doubled(int v) { return v * 2 + 1000; }

TEST_F(ZintraModelTest, FilterFeedsRingWaveAndDataLogOfEverySensor) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    AnswerPrompt answer(dir.File("data.txt"));
    ASSERT_TRUE(model.ToggleLog(kDataLog, answer));
    model.SetFilterOn(true);  // no filter bound yet: raw samples
    Send(1, 80, {1});
    model.SetWaveFilter(&Doubled);
    Send(1, 80, {2, 3});
    Send(2, 80, {4});
    model.SetFilterOn(false);
    Send(2, 80, {5});
    model.CloseLog(kDataLog);
    ASSERT_TRUE(model.WaitForLogs(5000));
    // With the filter on and bound, sensor 2 gets a data line (4 becomes 1008) although sensor 1
    // is shown. With the filter off its sample 5 gives none. The wave takes only the shown
    // sensor's samples either way.
    EXPECT_EQ(ReadAll(dir.File("data.txt")), "1004,1006\r\n1008\r\n");
    EXPECT_EQ(wave.points, (std::vector<WaveSample>{1, 1004, 1006}));
    EXPECT_EQ(Device(2)->held, 2);
}

TEST_F(ZintraModelTest, FullDiskClosesTheLogAndTellsTheDialogOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full, as /dev/full is";
#endif
    // Opening /dev/full succeeds and only writing fails, with ENOSPC. So ToggleLog returns true
    // and the failure comes to light later, through the view.
    AnswerPrompt full(std::string("/dev/full"));
    // A device is not held as a file is: both logs may write to it.
    ASSERT_TRUE(model.ToggleLog(kDataLog, full));
    ASSERT_TRUE(model.ToggleLog(kProtocolLog, full));
    Send(1);
    Send(1);
    Send(1);
    // The writer threads meet the full disk; the model tells of each log once it is seen.
    model.WaitForLogs(5000);
    // The recording view keeps the log's kind in addr and the error number in image. Two calls
    // after three frames mean one for each log, not one for each frame; which log comes first is
    // left open.
    const std::vector<ViewCall> failed = view.Calls("LogFailed");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_NE(failed[0].addr, failed[1].addr);
    EXPECT_EQ(failed[0].image, ENOSPC);
    EXPECT_EQ(failed[1].image, ENOSPC);
    EXPECT_FALSE(model.IsLogOpen(kDataLog));
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));
    EXPECT_EQ(Device(1)->held, 6);  // frames go on being handled

    // A log that failed can be opened again, and a new failure is told again.
    ASSERT_TRUE(model.ToggleLog(kProtocolLog, full));
    Send(1);
    model.WaitForLogs(5000);
    EXPECT_EQ(view.Calls("LogFailed").back().addr, kProtocolLog);
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));
}

#ifndef _WIN32
// A log saved into a FIFO that nobody reads is told at once: the dialog's thread never waits for
// a reader to come.
TEST_F(ZintraModelTest, LogIntoAPipeNobodyReadsIsToldAtOnce) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    const std::string fifo = dir.File("p.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    AnswerPrompt answer(fifo);
    // Opening a FIFO for writing without waiting fails with ENXIO while no reader has it open, so
    // the failure is known before ToggleLog returns.
    EXPECT_FALSE(model.ToggleLog(kProtocolLog, answer));
    ASSERT_EQ(view.Calls("LogFailed").size(), 1u);
    EXPECT_EQ(view.Calls("LogFailed")[0].addr, kProtocolLog);
    EXPECT_EQ(view.Calls("LogFailed")[0].image, ENXIO);
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));
}
#endif

TEST_F(ZintraModelTest, ToggleClosesAnOpenLogAndCancelKeepsItClosed) {
    AnswerPrompt cancel(std::nullopt);
    EXPECT_FALSE(model.ToggleLog(kProtocolLog, cancel));
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));
    ASSERT_EQ(cancel.asked.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks the prefix of the suggested
    // file name.
    EXPECT_EQ(cancel.asked[0].rfind("Pro_", 0), 0u);

    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    AnswerPrompt answer(dir.File("p.txt"));
    EXPECT_TRUE(model.ToggleLog(kProtocolLog, answer));
    // The result tells whether the log is open afterwards, so closing returns false. Closing asks
    // for no path, which is why the prompt has still been asked only once.
    EXPECT_FALSE(model.ToggleLog(kProtocolLog, answer));
    EXPECT_EQ(answer.asked.size(), 1u);
    EXPECT_FALSE(model.IsLogOpen(kProtocolLog));
}

}  // namespace
}  // namespace orv
