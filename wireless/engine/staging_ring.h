#pragma once
// The port's staging ring: the reader thread stores each received chunk and then announces
// it; the manager thread copies the chunk out later, without a lock. The reader writes
// without regard to what has been copied, so a manager more than a ring's length behind
// would copy bytes that have since been overwritten. To tell, the reader numbers the bytes of
// the stream and publishes how far it has begun writing before it writes; after copying, the
// manager checks that the reader had not begun to write over the chunk (the seqlock pattern,
// with the bytes moved as release stores and acquire loads, so the two threads never race;
// on x86 these are plain moves).
//
// Threads: Store on the reader thread only; CopyTo, TakeChunk and Stored on any thread.
#include <atomic>
#include <cstdint>

#include "wireless/engine/byte_ring.h"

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
    // Bytes stored since the ring was made.
    std::uint64_t Stored() const { return stored_.load(std::memory_order_acquire); }

    // Appends count bytes from position start (wrapping) to destination; returns count, or 0
    // without copying when destination is null or the request does not fit the ring.
    int CopyTo(ByteRing* destination, int start, int count) const;
    // As CopyTo for the chunk whose first byte is number first in the stream, but appends
    // nothing and returns -1 when the reader has begun to write over any of its bytes.
    int TakeChunk(ByteRing* destination, int start, int count, std::uint64_t first) const;

private:
    bool Fits(int start, int count) const;
    void Load(int start, int count, std::uint8_t* out) const;

    // Only the storage and size of the ring are used; the stream numbers give the positions.
    ByteRing ring_;
    std::uint64_t written_ = 0;  // reader thread only
    std::atomic<std::uint64_t> begun_{0};
    std::atomic<std::uint64_t> stored_{0};
};

}  // namespace orv
