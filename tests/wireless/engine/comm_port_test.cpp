// The serial port, its reader and writer threads, and the pieces under them, over
// pseudo-terminals.
#include <gtest/gtest.h>
#include <poll.h>

#include <fstream>

#include "platform/clock.h"
#include "tests/wireless/engine/pty_port.h"
#include "wireless/engine/brin_comm.h"
#include "wireless/engine/staging_ring.h"
#include "wireless/engine/thread_queue.h"

namespace orv {
namespace {

using test::Bytes;
using test::WaitFor;

Bytes Sequence(int n, int from = 0) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(from + i));
    return b;
}

Bytes Contents(ByteRing& ring) {
    Bytes out(static_cast<size_t>(ring.Count()));
    ring.Pop(out.data(), static_cast<int>(out.size()));
    return out;
}

// Waits for the next message of a queue the test thread owns; false after timeoutMs.
bool NextMessage(CThreadQueue& queue, ThreadMsg& msg, int timeoutMs = 2000) {
    const Deadline deadline(timeoutMs);
    while (!queue.PeekMessage(msg)) {
        pollfd p{queue.Input().Fd(), POLLIN, 0};
        if (::poll(&p, 1, deadline.RemainingMs()) == 0) return false;
    }
    return true;
}

TEST(StagingRing, ChunkPastTheEndIsStoredInTwoPiecesAndTakenWhole) {
    StagingRing staging(1024);
    std::uint64_t first = 0;
    const Bytes filler = Sequence(1000);
    EXPECT_EQ(staging.Store(filler.data(), 1000, first), 0);
    const Bytes chunk = Sequence(36, 100);
    EXPECT_EQ(staging.Store(chunk.data(), 36, first), 1000);
    EXPECT_EQ(first, 1000u);
    ByteRing out(2048);
    EXPECT_EQ(staging.TakeChunk(&out, 1000, 36, first), 36);
    EXPECT_EQ(Contents(out), chunk);
    EXPECT_EQ(staging.CopyTo(nullptr, 1000, 36), 0);
    EXPECT_EQ(staging.Stored(), 1036u);
}

TEST(StagingRing, ChunkWrittenOverByALaterLapIsRefused) {
    StagingRing staging(1024);
    std::uint64_t first = 0, later = 0;
    const Bytes chunk = Sequence(36);
    staging.Store(chunk.data(), 36, first);
    const Bytes lap = Sequence(988, 50);
    staging.Store(lap.data(), 988, later);  // fills the ring exactly: chunk still intact
    ByteRing out(2048);
    EXPECT_EQ(staging.TakeChunk(&out, 0, 36, first), 36);
    staging.Store(chunk.data(), 1, later);  // one byte over the chunk's first cell
    EXPECT_EQ(staging.TakeChunk(&out, 0, 36, first), -1);
    EXPECT_EQ(out.Count(), 36);
}

TEST(StagingRing, TakingAChunkFreesItsRoomAndWakesAWaitingReader) {
    StagingRing staging(1024);
    std::uint64_t first = 0, second = 0;
    const Bytes chunk = Sequence(36);
    staging.Store(chunk.data(), 36, first);
    const Bytes rest = Sequence(988, 36);
    staging.Store(rest.data(), 988, second);
    EXPECT_EQ(staging.Room(), 0);
    staging.SetReaderWaiting(true);
    pollfd p{staging.RoomFreed().Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    ByteRing out(2048);
    EXPECT_EQ(staging.TakeChunk(&out, 0, 36, first), 36);
    EXPECT_EQ(staging.Room(), 36);
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    staging.SetReaderWaiting(false);
    staging.ClearRoomSignal();
    EXPECT_EQ(staging.TakeChunk(&out, 36, 988, second), 988);
    EXPECT_EQ(staging.Room(), 1024);
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // nobody waiting: no signal
}

TEST(ThreadQueue, PostsArriveInOrderAndQuitEndsTheLoop) {
    auto queue = CThreadQueue::Create();
    EXPECT_FALSE(PostThreadMessage(0, WM_USER, 0, 0));
    EXPECT_TRUE(PostThreadMessage(queue->Id(), WM_COMM_RECEIVED, 0, 7, 3));
    EXPECT_TRUE(PostThreadMessage(queue->Id(), WM_QUIT, 0, 0));
    ThreadMsg msg;
    ASSERT_TRUE(queue->GetMessage(msg));
    EXPECT_EQ(msg.message, WM_COMM_RECEIVED);
    EXPECT_EQ(msg.lParam, 7);
    EXPECT_EQ(msg.streamPos, 3u);
    EXPECT_FALSE(queue->GetMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(queue->PeekMessage(msg));
}

TEST(ThreadQueue, ClosedQueueRefusesPostsAndHandsBackWhatWasLeft) {
    auto queue = CThreadQueue::Create();
    const std::uint32_t id = queue->Id();
    pollfd p{queue->Input().Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(PostThreadMessage(id, WM_USER, static_cast<WPARAM>(i), 0));
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    const auto left = queue->Close();
    ASSERT_EQ(left.size(), 40u);
    EXPECT_EQ(left[39].wParam, 39u);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(PostSend(id, &byte, 1));  // the block is released, not lost
}

TEST(BrinComm, ModeStringKeepsTwoBlanksBetweenItems) {
    EXPECT_EQ(FormatModeString(115200, 'n', 8, 1), "baud=115200  parity=n  data=8  stop=1");
}

class BrinCommTest : public ::testing::Test {
  protected:
    test::PortMap map;
    test::Pty pty;
    CBrinComm port;
    void SetUp() override {
        ASSERT_FALSE(pty.name.empty());
        map.Register(3, pty);
        port.SetClosePauseMs(0);
    }
};

TEST_F(BrinCommTest, OpenRefusesPortZeroMissingPortsAndNonDevicesThenOpens) {
    port.SetPortNo(0);
    EXPECT_EQ(port.OpenPort(), 0);
    port.SetPortNo(250);  // neither a link nor /dev/ttyS249
    EXPECT_EQ(port.OpenPort(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesReceived(), 0u);

    port.SetPortNo(3);
    port.SetCommParams(115200, 'n', 8, 1);
    ASSERT_EQ(port.OpenPort(), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_NE(port.WriterThreadId(), 0u);
    // Opening again closes first; the exclusive lock would refuse a second open otherwise.
    EXPECT_EQ(port.OpenPort(), 1);
    CBrinComm other;
    other.SetPortNo(3);
    EXPECT_EQ(other.OpenPort(), 0);
    EXPECT_FALSE(other.IsOpen());

    EXPECT_EQ(port.ClosePort(), 1);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.ClosePort(), 1);
    EXPECT_EQ(port.WriterThreadId(), 0u);
}

TEST_F(BrinCommTest, RegularFileIsNotAPort) {
    const std::string file = std::string(::getenv("XDG_CONFIG_HOME")) + "/plain";
    std::ofstream(file) << "x";
    std::filesystem::create_symlink(file,
                                    std::string(::getenv("XDG_CONFIG_HOME")) + "/orv/ports/COM5");
    port.SetPortNo(5);
    EXPECT_EQ(port.OpenPort(), 0);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(BrinCommTest, ChunksAreStoredThenAnnouncedAndReadChunkAppliesToTheNextRead) {
    port.SetPortNo(3);
    port.SetReadChunk(36);
    ASSERT_EQ(port.OpenPort(), 1);
    // Nothing is announced before a notify thread is set; the bytes are stored all the same.
    pty.Send(Sequence(5));
    ASSERT_TRUE(WaitFor([&] { return port.BytesReceived() == 5; }));

    auto queue = CThreadQueue::Create();
    port.SetNotifyThread(queue->Id());
    ByteRing got(2048);
    const auto receive = [&](int total, int largest) {
        int seen = 0;
        ThreadMsg msg;
        while (seen < total && NextMessage(*queue, msg)) {
            EXPECT_EQ(msg.message, WM_COMM_RECEIVED);
            const int count = static_cast<int>(msg.lParam);
            EXPECT_GT(count, 0);
            EXPECT_LE(count, largest);
            EXPECT_EQ(msg.streamPos % 1024, msg.wParam);
            EXPECT_EQ(port.TakeReceived(&got, static_cast<int>(msg.wParam), count), count);
            seen += count;
        }
        EXPECT_EQ(seen, total);
    };
    pty.Send(Sequence(30, 5));
    receive(30, 36);
    port.SetReadChunk(4);
    pty.Send(Sequence(20, 35));
    receive(20, 4);
    EXPECT_EQ(Contents(got), Sequence(50, 5));
    port.ClosePort();
    EXPECT_EQ(port.TakeReceived(&got, 0, 4), 0);
}

TEST_F(BrinCommTest, WriterSendsEveryBlockWholeAndInOrder) {
    port.SetPortNo(3);
    ASSERT_EQ(port.OpenPort(), 1);
    // Larger than the pseudo-terminal takes at once, so the block goes out in several writes.
    const Bytes big = Sequence(20000, 7);
    const Bytes small = Sequence(10, 1);
    ASSERT_TRUE(PostSend(port.WriterThreadId(), small.data(), small.size()));
    ASSERT_TRUE(PostSend(port.WriterThreadId(), big.data(), big.size()));
    ASSERT_TRUE(PostSend(port.WriterThreadId(), small.data(), small.size()));
    Bytes expected = small;
    expected.insert(expected.end(), big.begin(), big.end());
    expected.insert(expected.end(), small.begin(), small.end());
    Bytes seen;
    std::uint8_t buf[4096];
    const Deadline deadline(5000);
    while (seen.size() < expected.size() && !deadline.Expired()) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, deadline.RemainingMs()) <= 0) break;
        const ssize_t got = ::read(pty.master, buf, sizeof buf);
        if (got <= 0) break;
        seen.insert(seen.end(), buf, buf + got);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(BrinCommTest, ReaderThatEndsOnItsOwnTellsANotifyThreadNamedOnlyAfterwards) {
    port.SetPortNo(3);
    ASSERT_EQ(port.OpenPort(), 1);
    const int threads = test::CountEntries("task");
    pty.CloseFar();
    ASSERT_TRUE(WaitFor([&] { return test::CountEntries("task") == threads - 1; }));

    auto queue = CThreadQueue::Create();
    port.SetNotifyThread(queue->Id());
    ThreadMsg msg;
    ASSERT_TRUE(NextMessage(*queue, msg));
    EXPECT_EQ(msg.message, WM_COMM_LOST);
    EXPECT_EQ(msg.wParam, 0u);  // a hang-up reads without an errno
}

}  // namespace
}  // namespace orv
