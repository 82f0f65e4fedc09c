#pragma once
// The serial port's two threads. CCommReadThread wakes when bytes arrive and reads everything
// waiting, up to the staging ring's room, and announces it in chunks of at most the read chunk
// (a request a chunk cost a USB receiver's full speed a fifth of its frames under Wine, where
// each read is a round trip); while the line stays busy it rests a few milliseconds between
// reads (ReadPacing). It stores each chunk whole in the staging ring and only then announces it
// with WM_COMM_RECEIVED to the notify thread, stamped with the time its bytes arrived by the line's
// pace (so the stamp is a frame's arrival time, to the millisecond). Before writing over bytes the
// manager has not yet taken it waits for it, up to 100 ms; the kernel's buffer holds the line
// meanwhile. CCommWriteThread takes WM_COMM_SEND blocks from its queue and writes each completely,
// in order, releasing every block it is given. Both end when the port's stop event is set; the
// reader also ends when the device hangs up (far end closed, adapter pulled) or a read fails, so a
// vanished device never makes it spin, and then tells the notify thread so with WM_COMM_LOST (again
// when a notify thread is named only after it ended, so the notice is never lost; at most twice).
//
// Threads: made, started and stopped by CBrinComm on the dialog's thread; Run runs on the
// object's own thread. SetReadChunk and SetNotifyThread may be called from any thread while
// the reader runs; they take effect from its next read.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/serial_line.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/read_pacing.h"
#include "wireless/engine/staging_ring.h"
#include "wireless/engine/thread_queue.h"
#include "wireless/engine/worker_thread.h"

namespace orv {

class CCommReadThread : public CWorkerThread {
  public:
    // byteNs: the line's time per byte (ReadPacing::ByteNanos), 0 when unknown.
    CCommReadThread(std::shared_ptr<CSerialLine> port, std::shared_ptr<CEvent> stopEvent,
                    std::shared_ptr<StagingRing> staging, int readChunk, int byteNs)
        : port_(std::move(port)),
          stopEvent_(std::move(stopEvent)),
          staging_(std::move(staging)),
          readChunk_(readChunk),
          pacing_(byteNs, staging_->Size()) {}

    void SetReadChunk(int n) { readChunk_.store(n, std::memory_order_relaxed); }
    void SetNotifyThread(std::uint32_t threadId);

  protected:
    int Run() override;

  private:
    // The request of the next read: the read chunk, at most the read buffer and the ring.
    int NextRequest() const;
    // Room in the staging ring for the next chunk, waiting up to 100 ms for the manager to
    // take what it has fallen behind on; 0 when it did not (then the ring is written over),
    // -1 when the stop event was set meanwhile.
    int WaitForRoom();
    // Reads what waits, up to limit bytes; end gets a hang-up or failure met after them.
    int ReadWaiting(std::uint8_t* buffer, int limit, ReadResult& end);
    // Stores a chunk and announces it, stamped with when its last byte arrived.
    void DeliverChunk(const std::uint8_t* bytes, int count, Tick stamp);
    // The reader ends on its own: remembers why and tells the notify thread.
    void ReportLost(int error);

    std::shared_ptr<CSerialLine> port_;
    std::shared_ptr<CEvent> stopEvent_;
    std::atomic<std::uint32_t> notifyThread_{0};
    std::shared_ptr<StagingRing> staging_;
    std::atomic<int> readChunk_;
    // Set once the reader ended on its own; lostError_ is written before it.
    std::atomic<bool> lost_{false};
    std::atomic<int> lostError_{0};
    // Where the manager stood when the reader last gave up waiting for it: no new wait until
    // it moves, so a stalled manager costs one wait, not one per chunk.
    std::uint64_t stalledAt_ = ~std::uint64_t{0};
    ReadPacing pacing_;  // reader thread
};

class CCommWriteThread : public CWorkerThread {
  public:
    CCommWriteThread(std::shared_ptr<CSerialLine> port, std::shared_ptr<CEvent> stopEvent)
        : port_(std::move(port)),
          stopEvent_(std::move(stopEvent)),
          queue_(CThreadQueue::Create()) {}

    // Where WM_COMM_SEND is posted.
    std::uint32_t ThreadId() const { return queue_->Id(); }

  protected:
    int Run() override;

  private:
    // Writes all count bytes, waiting for room; false on a failed write or the stop event.
    bool WriteAll(const std::uint8_t* bytes, size_t count);
    // Waits for the stop event or a message; true when stopped.
    bool WaitStopOrInput();

    std::shared_ptr<CSerialLine> port_;
    std::shared_ptr<CEvent> stopEvent_;
    std::shared_ptr<CThreadQueue> queue_;
};

}  // namespace orv
