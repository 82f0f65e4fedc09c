#pragma once
// The port's staging ring: the reader thread stores each received chunk and then announces
// it; the manager thread copies the chunk out later, without a lock.
//
// The manager publishes how far it has taken the stream, and the reader waits for room before
// writing over bytes not yet taken (bounded: a manager stalled for long is written over, as
// the ring was always written). So that a manager left behind never assembles overwritten
// bytes, the reader numbers the bytes of the stream and publishes how far it has begun
// writing before it writes; after copying, the manager checks that the reader had not begun to
// write over the chunk (the seqlock pattern, with the bytes moved as release stores and
// acquire loads, so the two threads never race; on x86 these are plain moves).
//
// Threads: Store, Room and the waiting calls on the reader thread only; CopyTo, TakeChunk and
// Stored on any thread, TakeChunk on one thread at a time.
#include <atomic>
#include <cstdint>

#include "wireless/engine/byte_ring.h"
#include "wireless/engine/comm_event.h"

namespace orv {

class StagingRing {
  public:
    explicit StagingRing(int size) : ring_(size) {}
    StagingRing(const StagingRing&) = delete;
    StagingRing& operator=(const StagingRing&) = delete;

    bool IsAllocated() const { return ring_.IsAllocated(); }
    int Size() const { return ring_.Size(); }

    // Stores n bytes (n <= Size()) at the write position, wrapping from the end of the
    // storage to its start. Returns the position of the first byte; first gets its number
    // in the stream.
    int Store(const std::uint8_t* bytes, int n, std::uint64_t& first);
    // Bytes the reader may store without writing over bytes not yet taken.
    int Room() const;
    // The reader announces that it waits for room; TakeChunk then signals RoomFreed.
    void SetReaderWaiting(bool waiting) { readerWaiting_.store(waiting); }
    Waitable RoomFreed() const { return roomFreed_.Signalled(); }
    void ClearRoomSignal() { roomFreed_.Reset(); }
    // How far the stream has been taken (the reader's view of the manager's progress).
    std::uint64_t Taken() const { return taken_.load(); }
    // Signalled by Store once half the ring waits to be taken, so that a manager resting
    // between its paced turns comes early rather than let the reader wait; reset by the
    // manager before it takes.
    Waitable HalfFull() const { return halfFull_.Signalled(); }
    bool WaitHalfFull(int timeoutMs) { return halfFull_.Wait(timeoutMs); }
    void ClearHalfFull() { halfFull_.Reset(); }

    // Bytes stored since the ring was made.
    std::uint64_t Stored() const { return stored_.load(std::memory_order_acquire); }

    // Appends count bytes from position start (wrapping) to destination; returns count, or 0
    // without copying when destination is null or the request does not fit the ring.
    int CopyTo(ByteRing* destination, int start, int count) const;
    // As CopyTo for the chunk whose first byte is number first in the stream, but appends
    // nothing and returns -1 when the reader has begun to write over any of its bytes. Either
    // way the chunk counts as taken and frees its room.
    int TakeChunk(ByteRing* destination, int start, int count, std::uint64_t first);

  private:
    bool Fits(int start, int count) const;
    void Load(int start, int count, std::uint8_t* out) const;

    // Only the storage and size of the ring are used; the stream numbers give the positions.
    ByteRing ring_;
    std::uint64_t written_ = 0;  // reader thread only
    std::atomic<std::uint64_t> begun_{0};
    std::atomic<std::uint64_t> stored_{0};
    // Sequentially consistent, with readerWaiting_: the reader announces its wait and then
    // reads taken_, the manager stores taken_ and then reads readerWaiting_, so one of them
    // always sees the other and no wake-up is lost.
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<bool> readerWaiting_{false};
    CEvent roomFreed_{false};
    CEvent halfFull_{true};
};

}  // namespace orv
