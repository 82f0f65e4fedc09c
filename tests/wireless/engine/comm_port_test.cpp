// The serial port and its reader and writer threads, over pseudo-terminals.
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

// Values wrap at 256, so the 20000-byte block further down repeats its pattern every 256 bytes.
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
        // Only 0 means that time ran out. A poll that fails, for instance when a signal interrupts
        // it, goes round again: the queue is looked at once more and the next poll gets just the
        // time left.
        if (::poll(&p, 1, deadline.RemainingMs()) == 0) return false;
    }
    return true;
}

// Members are destroyed in reverse order, so the port goes first, while its pseudo-terminal and
// the port map still exist. Keep port declared last.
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
    EXPECT_FALSE(port.OpenPort());
    port.SetPortNo(250);  // neither a link nor /dev/ttyS249
    EXPECT_FALSE(port.OpenPort());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesReceived(), 0u);

    port.SetPortNo(3);
    port.SetCommParams(115200, 'n', 8, 1);
    ASSERT_TRUE(port.OpenPort());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_NE(port.WriterThreadId(), 0u);
    // Opening again closes first; the exclusive lock would refuse a second open otherwise.
    EXPECT_TRUE(port.OpenPort());
    // A second object cannot share COM3 while the first holds it, and its failed open leaves it
    // closed.
    CBrinComm other;
    other.SetPortNo(3);
    EXPECT_FALSE(other.OpenPort());
    EXPECT_FALSE(other.IsOpen());

    EXPECT_TRUE(port.ClosePort());
    EXPECT_FALSE(port.IsOpen());
    // Closing a closed port succeeds too, so callers need not check IsOpen first.
    EXPECT_TRUE(port.ClosePort());
    EXPECT_EQ(port.WriterThreadId(), 0u);
}

TEST_F(BrinCommTest, RegularFileIsNotAPort) {
    // XDG_CONFIG_HOME must be set by now, since a std::string may not be built from a null
    // pointer.
    const std::string file = std::string(::getenv("XDG_CONFIG_HOME")) + "/plain";
    std::ofstream(file) << "x";
    // The link's name carries the port number, so COM5 is what SetPortNo(5) finds. create_symlink
    // throws when the directory is missing or the link already exists.
    std::filesystem::create_symlink(file,
                                    std::string(::getenv("XDG_CONFIG_HOME")) + "/orv/ports/COM5");
    port.SetPortNo(5);
    EXPECT_FALSE(port.OpenPort());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(BrinCommTest, ChunksAreStoredThenAnnouncedAndReadChunkAppliesToTheNextRead) {
    port.SetPortNo(3);
    port.SetReadChunk(36);
    ASSERT_TRUE(port.OpenPort());
    // Nothing is announced before a notify thread is set; the bytes are stored all the same.
    pty.Send(Sequence(5));
    // These five bytes must be in before the notify thread is named, or they could be announced
    // and upset the counts below. They are never taken, so what is collected later starts at value
    // 5.
    ASSERT_TRUE(WaitFor([&] { return port.BytesReceived() == 5; }));

    auto queue = CThreadQueue::Create();
    port.SetNotifyThread(queue->Id());
    ByteRing got(2048);
    // Counts bytes, not messages, because the terminal may split one send into several reads. Each
    // message gives the cell in wParam, the length in lParam and the stream position, which must
    // agree with the cell modulo the 1024-byte ring. Two seconds without a message end the loop,
    // and the total then fails.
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
    // Takes effect without reopening the port: the next 20 bytes arrive in pieces of at most 4, so
    // in five messages or more.
    port.SetReadChunk(4);
    pty.Send(Sequence(20, 35));
    receive(20, 4);
    EXPECT_EQ(Contents(got), Sequence(50, 5));
    port.ClosePort();
    // A closed port hands out nothing, even for cells that held data a moment ago.
    EXPECT_EQ(port.TakeReceived(&got, 0, 4), 0);
}

TEST_F(BrinCommTest, WriterSendsEveryBlockWholeAndInOrder) {
    port.SetPortNo(3);
    ASSERT_TRUE(port.OpenPort());
    // Larger than the pseudo-terminal takes at once, so the block goes out in several writes.
    const Bytes big = Sequence(20000, 7);
    const Bytes small = Sequence(10, 1);
    ASSERT_TRUE(PostSend(port.WriterThreadId(), small.data(), small.size()));
    ASSERT_TRUE(PostSend(port.WriterThreadId(), big.data(), big.size()));
    // The small blocks on both sides of the big one would show up inside it if the writer began a
    // block before finishing the last: 10 + 20000 + 10 bytes must come out in order.
    ASSERT_TRUE(PostSend(port.WriterThreadId(), small.data(), small.size()));
    Bytes expected = small;
    expected.insert(expected.end(), big.begin(), big.end());
    expected.insert(expected.end(), small.begin(), small.end());
    Bytes seen;
    std::uint8_t buf[4096];
    const Deadline deadline(5000);
    // The test has to drain the far end while the writer works, since the big block does not fit
    // at once and the writer could not finish. The deadline turns a stuck writer into a failed
    // comparison instead of a hang.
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
    ASSERT_TRUE(port.OpenPort());
    const int threads = test::CountEntries("task");
    pty.CloseFar();
    // One thread fewer means the reader has already ended, so the loss happened while nobody was
    // there to be told. SetNotifyThread must then deliver it late.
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
