// The pieces under the serial port's threads: events, thread queues, the staging ring. Plain
// C++ over the system's events, so they run on both systems.
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "platform/wait.h"
#include "wireless/engine/brin_comm.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/staging_ring.h"
#include "wireless/engine/thread_queue.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A timeout of 0 makes this a poll: it reports the state at this moment and never blocks the test.
bool IsSignalled(Waitable w) { return WaitForAny({w}, 0).state == WaitResult::State::Signalled; }

// Values wrap at 256, so Sequence(36, 100) holds 100 to 135, while a run of 1000 repeats itself
// every 256 bytes.
Bytes Sequence(int n, int from = 0) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(from + i));
    return b;
}

// Empties the ring as it reads. Pop hands over all the bytes asked for or none, so the buffer is
// sized to Count() first.
Bytes Contents(ByteRing& ring) {
    Bytes out(static_cast<size_t>(ring.Count()));
    ring.Pop(out.data(), static_cast<int>(out.size()));
    return out;
}

// IsSet only looks, while Wait uses up an automatic event: its first Wait(0) succeeds and the next
// one times out. A manual event stays set through any number of waits until Reset.
TEST(CommEvent, ManualStaysSetAutoIsConsumedByOneWait) {
    CEvent manual(true), automatic(false);
    ASSERT_TRUE(manual.IsValid());
    ASSERT_TRUE(automatic.IsValid());
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(automatic.IsSet());  // looking does not consume
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.IsSet());
    EXPECT_FALSE(automatic.Wait(10));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(CommEvent, WaitForAnyNamesTheFirstSetAndWakesWhenAnotherThreadSets) {
    CEvent stop(true), input(true);
    EXPECT_EQ(WaitForAny({stop.Signalled(), input.Signalled()}, 0).state,
              WaitResult::State::TimedOut);
    input.Set();
    EXPECT_EQ(WaitForAny({stop.Signalled(), input.Signalled()}, 0).index, 1);
    // Input is still set here, so both events are ready and the one listed first wins: index 0.
    // The order in the list is therefore a priority.
    stop.Set();
    EXPECT_EQ(WaitForAny({stop.Signalled(), input.Signalled()}, 0).index, 0);
    // Both events must be cleared, or the wait below would return at once without the setter
    // thread having done anything.
    stop.Reset();
    input.Reset();
    std::thread setter([&stop] {
        Sleep(20);
        stop.Set();
    });
    const WaitResult w = WaitForAny({stop.Signalled(), input.Signalled()}, -1);
    setter.join();
    EXPECT_EQ(w.state, WaitResult::State::Signalled);
    EXPECT_EQ(w.index, 0);
}

// The chunk starts at cell 1000 of 1024, so 24 bytes fill cells 1000 to 1023 and the other 12 go
// to cells 0 to 11. Store returns the cell and sets first to the position in the whole stream; the
// two are equal here only because the ring has not been lapped yet.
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
    // Stored counts the bytes of the stream, not cells, so it runs past the ring's size: 1000 +
    // 36.
    EXPECT_EQ(staging.Stored(), 1036u);
}

// A chunk stays readable until the stream has moved more than 1024 bytes past its start. 36 + 988
// = 1024 leaves it whole; byte 1025 lands on cell 0 and spoils it. The stream position tells this
// apart, since cell 0 alone looks the same on every lap.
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
    // The refused take appended nothing: these 36 bytes are from the first take.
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
    // The signal is raised only for a reader that has said it is waiting, so this has to come
    // before the take.
    staging.SetReaderWaiting(true);
    EXPECT_FALSE(IsSignalled(staging.RoomFreed()));
    ByteRing out(2048);
    EXPECT_EQ(staging.TakeChunk(&out, 0, 36, first), 36);
    EXPECT_EQ(staging.Room(), 36);
    EXPECT_TRUE(IsSignalled(staging.RoomFreed()));
    staging.SetReaderWaiting(false);
    // Without this the signal of the first take would still be up, and the last check could not
    // show that the second take raised none.
    staging.ClearRoomSignal();
    EXPECT_EQ(staging.TakeChunk(&out, 36, 988, second), 988);
    EXPECT_EQ(staging.Room(), 1024);
    EXPECT_FALSE(IsSignalled(staging.RoomFreed()));  // nobody waiting: no signal
}

TEST(ThreadQueue, PostsArriveInOrderAndQuitEndsTheLoop) {
    auto queue = CThreadQueue::Create();
    EXPECT_FALSE(PostThreadMessage(0, WM_USER, 0, 0));
    EXPECT_TRUE(PostThreadMessage(queue->Id(), WM_COMM_RECEIVED, 0, 7, 3));
    // WM_QUIT goes through the queue like any other message, so what was posted before it is still
    // handed out first.
    EXPECT_TRUE(PostThreadMessage(queue->Id(), WM_QUIT, 0, 0));
    ThreadMsg msg;
    ASSERT_TRUE(queue->GetMessage(msg));
    EXPECT_EQ(msg.message, WM_COMM_RECEIVED);
    EXPECT_EQ(msg.lParam, 7);
    EXPECT_EQ(msg.streamPos, 3u);
    // False means quit, not an empty queue; the message is filled in all the same.
    EXPECT_FALSE(queue->GetMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(queue->PeekMessage(msg));
}

TEST(ThreadQueue, ClosedQueueRefusesPostsAndHandsBackWhatWasLeft) {
    auto queue = CThreadQueue::Create();
    const std::uint32_t id = queue->Id();
    EXPECT_FALSE(IsSignalled(queue->Input()));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(PostThreadMessage(id, WM_USER, static_cast<WPARAM>(i), 0));
    EXPECT_TRUE(IsSignalled(queue->Input()));
    // Close returns the messages nobody fetched, in the order they were posted, so that their
    // owner can still deal with them.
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

}  // namespace
}  // namespace orv
