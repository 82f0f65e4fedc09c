// The communication manager over pseudo-terminals: frames cut from chunks on the manager
// thread, the link opened and closed, a vanished device, a manager that falls behind.
#include "wireless/engine/comm_mgr.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/trace.h"
#include "tests/wireless/engine/pty_port.h"

namespace orv {
namespace {

using test::Bytes;
using test::MakeFrame;
using test::WaitFor;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Records every frame and the thread it came on; can hold the manager inside the callback.
class Recorder : public CCommMgr {
  public:
    ~Recorder() override {
        Release();
        CloseComm();
        WaitForManager();
    }
    bool WaitFrames(size_t n, int timeoutMs = 3000) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return frames_.size() >= n; });
    }
    std::vector<Bytes> Frames() {
        const std::lock_guard lock(mutex_);
        return frames_;
    }
    std::thread::id LastThread() {
        const std::lock_guard lock(mutex_);
        return lastThread_;
    }
    // Every callback from now on waits inside until Release.
    void Hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        cv_.notify_all();
    }
    bool WaitLosses(size_t n, int timeoutMs = 3000) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return losses_.size() >= n; });
    }
    std::vector<Status> Losses() {
        const std::lock_guard lock(mutex_);
        return losses_;
    }
    // Frames that had arrived when the loss was reported.
    size_t FramesAtLoss() {
        const std::lock_guard lock(mutex_);
        return framesAtLoss_;
    }
    std::thread::id LossThread() {
        const std::lock_guard lock(mutex_);
        return lossThread_;
    }
    // Every callback from now on takes ms before it records its frame.
    void SlowDown(int ms) { callMs_ = ms; }
    bool WaitHeldInside(int timeoutMs = 3000) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return inside_; });
    }

  protected:
    void OnFrameReceived(const std::uint8_t* frame, std::int32_t length) override {
        if (const int ms = callMs_.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::unique_lock lock(mutex_);
        inside_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return !held_; });
        inside_ = false;
        frames_.emplace_back(frame, frame + length);
        lastThread_ = std::this_thread::get_id();
        cv_.notify_all();
    }
    void OnCommLost(const Status& reason) override {
        const std::lock_guard lock(mutex_);
        losses_.push_back(reason);
        framesAtLoss_ = frames_.size();
        lossThread_ = std::this_thread::get_id();
        cv_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Bytes> frames_;
    std::thread::id lastThread_;
    std::vector<Status> losses_;
    size_t framesAtLoss_ = 0;
    std::thread::id lossThread_;
    bool held_ = false;
    bool inside_ = false;
    std::atomic<int> callMs_{0};
};

class CommMgrTest : public ::testing::Test {
  protected:
    test::PortMap map;
    test::Pty pty;
    Recorder mgr;
    void SetUp() override {
        ASSERT_FALSE(pty.name.empty());
        map.Register(3, pty);
    }
    void OpenAndSettle(int port = 3) { ASSERT_TRUE(mgr.OpenComm(port, 115200)); }
};

TEST_F(CommMgrTest, SplitFrameIsDeliveredOnceOnTheManagerThread) {
    OpenAndSettle();
    const Bytes a = MakeFrame(0x11, 20, 1);
    pty.Send(Bytes(a.begin(), a.begin() + 9));
    ASSERT_TRUE(WaitFor([&] { return mgr.Port().BytesReceived() == 9; }));
    pty.Send(Bytes(a.begin() + 9, a.end()));
    ASSERT_TRUE(mgr.WaitFrames(1));
    EXPECT_NE(mgr.LastThread(), std::this_thread::get_id());
    const Bytes b = MakeFrame(0x12, 0);
    pty.Send(b);
    ASSERT_TRUE(mgr.WaitFrames(2));
    EXPECT_EQ(mgr.Frames(), (std::vector<Bytes>{a, b}));
}

TEST_F(CommMgrTest, TwoFramesInOneChunkArriveInOrderAndNoiseIsDropped) {
    OpenAndSettle();
    const Bytes a = MakeFrame(1, 4, 1), b = MakeFrame(2, 6, 2);
    pty.Send(Cat({{0x00, 0xF0, 0x13}, a, {0xF0, 0xF0}, b}));  // 27 bytes: one read
    ASSERT_TRUE(mgr.WaitFrames(2));
    EXPECT_EQ(mgr.Frames(), (std::vector<Bytes>{a, b}));
}

TEST_F(CommMgrTest, UnfinishedFrameIsCarriedOverCloseAndReopen) {
    OpenAndSettle();
    const Bytes a = MakeFrame(7, 30, 9);
    pty.Send(Bytes(a.begin(), a.begin() + 12));
    ASSERT_TRUE(WaitFor([&] { return mgr.Port().BytesReceived() == 12; }));
    mgr.CloseComm();  // the notices ahead of WM_QUIT are worked through first
    EXPECT_FALSE(mgr.IsOpen());
    OpenAndSettle();
    pty.Send(Bytes(a.begin() + 12, a.end()));
    ASSERT_TRUE(mgr.WaitFrames(1));
    EXPECT_EQ(mgr.Frames(), std::vector<Bytes>{a});
}

TEST_F(CommMgrTest, OpenCommRefusesPortZeroAndKeepsOneManagerPerLink) {
    EXPECT_FALSE(mgr.OpenComm(0, 115200));
    EXPECT_FALSE(mgr.OpenComm(250, 115200));
    EXPECT_FALSE(mgr.IsOpen());
    mgr.CloseComm();  // closed: nothing happens
    EXPECT_FALSE(mgr.IsOpen());

    OpenAndSettle();  // a first link, so helper threads the runtime starts once are counted
    mgr.CloseComm();
    mgr.WaitForManager();  // on a loaded machine the manager may outlive the close's wait
    const int threadsBefore = test::SettledThreadCount();
    OpenAndSettle();
    const int threadsOpen = test::CountEntries("task");
    EXPECT_EQ(threadsOpen, threadsBefore + 3);  // reader, writer, manager
    EXPECT_TRUE(mgr.OpenComm(3, 9600));         // already open: nothing changes
    EXPECT_EQ(test::CountEntries("task"), threadsOpen);

    test::Pty other;
    map.Register(4, other);
    EXPECT_TRUE(mgr.OpenComm(4, 115200));  // the first link is closed whole
    EXPECT_TRUE(WaitFor([&] { return test::CountEntries("task") == threadsOpen; }));
    const Bytes a = MakeFrame(4, 3, 4);
    other.Send(a);
    ASSERT_TRUE(mgr.WaitFrames(1));
    EXPECT_EQ(mgr.Frames(), std::vector<Bytes>{a});
    mgr.CloseComm();
    EXPECT_FALSE(mgr.IsOpen());
    EXPECT_TRUE(WaitFor([&] { return test::CountEntries("task") == threadsBefore; }));
}

TEST_F(CommMgrTest, HundredOpenCloseCyclesLeakNoDescriptorsOrThreads) {
    mgr.SetPauseMs(0);
    OpenAndSettle();
    mgr.CloseComm();
    const int fds = test::CountEntries("fd");
    const int threads = test::SettledThreadCount();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(mgr.OpenComm(3, 115200)) << cycle;
        pty.Send(MakeFrame(1, 2, static_cast<std::uint32_t>(cycle)));
        ASSERT_TRUE(mgr.WaitFrames(static_cast<size_t>(cycle) + 1)) << cycle;
        mgr.CloseComm();
    }
    EXPECT_EQ(test::CountEntries("fd"), fds);
    // Every thread was joined; under an emulator a joined thread may stay listed for a moment.
    EXPECT_TRUE(WaitFor([&] { return test::CountEntries("task") == threads; }))
        << test::CountEntries("task") << " threads, " << threads << " before";
    EXPECT_EQ(mgr.Frames().size(), 100u);
}

double ProcessCpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

TEST_F(CommMgrTest, HangUpEndsTheReaderWithoutSpinningAndTheLinkReopens) {
    OpenAndSettle();
    pty.Send(MakeFrame(1, 8, 1));
    ASSERT_TRUE(mgr.WaitFrames(1));
    const int threads = test::CountEntries("task");
    pty.CloseFar();
    ASSERT_TRUE(WaitFor([&] { return test::CountEntries("task") == threads - 1; }));
    EXPECT_TRUE(mgr.IsOpen());  // the port stays open until the user closes it
    const double cpuBefore = ProcessCpuMs();
    Sleep(300);
    EXPECT_LT(ProcessCpuMs() - cpuBefore, 60.0);  // a spinning thread would use ~300 ms

    mgr.CloseComm();
    test::Pty replugged;
    map.Register(3, replugged);
    OpenAndSettle();
    const Bytes a = MakeFrame(2, 8, 2);
    replugged.Send(a);
    ASSERT_TRUE(mgr.WaitFrames(2));
    EXPECT_EQ(mgr.Frames().back(), a);
}

TEST_F(CommMgrTest, FarEndClosingIsReportedOnceOnTheManagerThreadAndTheLinkReopens) {
    OpenAndSettle();
    pty.Send(Cat({MakeFrame(1, 8, 1), MakeFrame(2, 8, 2)}));
    // The hang-up discards what the tty still holds, so the frames must be read first.
    ASSERT_TRUE(mgr.WaitFrames(2));
    pty.CloseFar();
    ASSERT_TRUE(mgr.WaitLosses(1));
    EXPECT_EQ(mgr.FramesAtLoss(), 2u);
    EXPECT_NE(mgr.LossThread(), std::this_thread::get_id());
    const Status reason = mgr.Losses().front();
    EXPECT_EQ(reason.kind(), Status::Kind::System);
    EXPECT_EQ(reason.error(), ENODEV);  // a hang-up has no errno of its own
    EXPECT_EQ(reason.message(), "reading COM3: No such device");
    EXPECT_TRUE(mgr.IsOpen());

    Sleep(100);
    mgr.CloseComm();
    EXPECT_EQ(mgr.Losses().size(), 1u);
    test::Pty replugged;
    map.Register(3, replugged);
    OpenAndSettle();
    const Bytes a = MakeFrame(3, 8, 3);
    replugged.Send(a);
    ASSERT_TRUE(mgr.WaitFrames(3));
    EXPECT_EQ(mgr.Frames().back(), a);
    replugged.CloseFar();  // a new link reports its own loss
    ASSERT_TRUE(mgr.WaitLosses(2));
}

TEST_F(CommMgrTest, ClosingTheLinkIsNeverReportedAsALoss) {
    mgr.SetPauseMs(0);
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(mgr.OpenComm(3, 115200)) << cycle;
        pty.Send(MakeFrame(1, 2, static_cast<std::uint32_t>(cycle)));
        mgr.CloseComm();
    }
    Sleep(50);
    EXPECT_TRUE(mgr.Losses().empty());
}

TEST_F(CommMgrTest, ManagerFarBehindDropsOverwrittenChunksAndResynchronises) {
    OpenAndSettle();
    mgr.Hold();
    pty.Send(MakeFrame(1, 20, 0));
    ASSERT_TRUE(mgr.WaitHeldInside());
    // 60 frames of 28 bytes: the reader laps the 1024-byte staging ring while the manager waits.
    Bytes burst;
    for (std::uint32_t seq = 1; seq <= 60; ++seq) burst = Cat({burst, MakeFrame(1, 20, seq)});
    pty.Send(burst);
    ASSERT_TRUE(WaitFor([&] { return mgr.Port().BytesReceived() == 28u + burst.size(); }));
    mgr.Release();
    const Bytes last = MakeFrame(9, 20, 61);
    pty.Send(last);
    ASSERT_TRUE(WaitFor([&] {
        const auto frames = mgr.Frames();
        return !frames.empty() && frames.back() == last;
    }));
    const auto frames = mgr.Frames();
    EXPECT_LT(frames.size(), 62u);
    EXPECT_GE(mgr.OverrunCount(), 1u);
    EXPECT_GE(mgr.OverrunBytes(), 28u);
    // Whatever was delivered is a whole frame of the stream: nothing spliced across the gap.
    int lastSeq = -1;
    for (const Bytes& f : frames) {
        ASSERT_EQ(f.size(), 28u);
        EXPECT_EQ(CheckSum(f.data(), 27), f[27]);
        const int seq = f[7];
        EXPECT_EQ(f, MakeFrame(f[2], 20, static_cast<std::uint32_t>(seq)));
        EXPECT_GT(seq, lastSeq);
        lastSeq = seq;
    }
}

TEST_F(CommMgrTest, SlowManagerDelaysTheCloseButEveryQueuedFrameArrives) {
    // Seven callbacks of 150 ms: the manager needs more than the 500 ms a held call is given,
    // but it keeps moving, as on a slow board, so the close waits for it.
    OpenAndSettle();
    mgr.SlowDown(150);
    Bytes burst;
    for (std::uint32_t seq = 1; seq <= 7; ++seq) burst = Cat({burst, MakeFrame(1, 2, seq)});
    pty.Send(burst);
    ASSERT_TRUE(WaitFor([&] { return mgr.Port().BytesReceived() == burst.size(); }));
    const TraceCapture traces;
    mgr.CloseComm();
    EXPECT_EQ(mgr.Frames().size(), 7u);
    for (const std::string& line : traces.Lines())
        EXPECT_EQ(line.find("let go"), std::string::npos);
}

TEST_F(CommMgrTest, ManagerHeldInOneCallIsLetGoAndTheNextWaitsForIt) {
    OpenAndSettle();
    mgr.Hold();
    pty.Send(MakeFrame(1, 4, 1));
    ASSERT_TRUE(mgr.WaitHeldInside());
    mgr.CloseComm();  // gives up after 500 ms; the manager is still inside the callback
    EXPECT_FALSE(mgr.IsOpen());
    OpenAndSettle();  // the new manager waits for the old before touching the assembly ring
    mgr.Release();
    const Bytes b = MakeFrame(2, 4, 2);
    pty.Send(b);
    ASSERT_TRUE(mgr.WaitFrames(2));
    EXPECT_EQ(mgr.Frames().back(), b);
}

}  // namespace
}  // namespace orv
