/*
 * Passes received bytes from the reader to the manager without a lock, using ever-growing stream
 * numbers instead of wrapped positions. Store publishes begun_, then the bytes, then stored_;
 * TakeChunk copies first and judges begun_ afterwards, and that order on both sides is what
 * exposes an overwritten copy. taken_ flows back to the reader, where Room and the half-full
 * signal use it.
 */
#include "wireless/engine/staging_ring.h"

#include <algorithm>
#include <array>

namespace orv {
namespace {

constexpr int kLargestChunk = 4096;

// atomic_ref needs a mutable byte even for a load, so the constness is cast away here for Load as
// well as Store.
std::uint8_t& Cell(const ByteRing& ring, int pos) {
    return const_cast<std::uint8_t*>(ring.Data())[pos];
}

}  // namespace

int StagingRing::Store(const std::uint8_t* bytes, int n, std::uint64_t& first) {
    const int size = ring_.Size();
    first = written_;
    const int start = static_cast<int>(written_ % static_cast<std::uint64_t>(size));
    begun_.store(written_ + static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    int pos = start;
    for (int i = 0; i < n; ++i) {
        // Release: whoever loads this byte also sees the begun_ value stored above.
        std::atomic_ref<std::uint8_t>(Cell(ring_, pos)).store(bytes[i], std::memory_order_release);
        if (++pos == size) pos = 0;
    }
    written_ += static_cast<std::uint64_t>(n);
    stored_.store(written_, std::memory_order_release);
    if (written_ - std::min(written_, taken_.load()) >= static_cast<std::uint64_t>(size / 2))
        halfFull_.Set();
    return start;
}

int StagingRing::Room() const {
    // The min keeps the unsigned subtraction from wrapping to a huge count if taken_ is ahead of
    // written_.
    const std::uint64_t used = written_ - std::min(written_, taken_.load());
    const auto size = static_cast<std::uint64_t>(ring_.Size());
    return used >= size ? 0 : static_cast<int>(size - used);
}

bool StagingRing::Fits(int start, int count) const {
    // The kLargestChunk limit protects the fixed stack buffers that Load fills.
    return ring_.IsAllocated() && start >= 0 && start < ring_.Size() && count > 0 &&
           count <= ring_.Size() && count <= kLargestChunk;
}

void StagingRing::Load(int start, int count, std::uint8_t* out) const {
    int pos = start;
    for (int i = 0; i < count; ++i) {
        out[i] = std::atomic_ref<std::uint8_t>(Cell(ring_, pos)).load(std::memory_order_acquire);
        if (++pos == ring_.Size()) pos = 0;
    }
}

int StagingRing::CopyTo(ByteRing* destination, int start, int count) const {
    if (!destination || !Fits(start, count)) return 0;
    std::array<std::uint8_t, kLargestChunk> chunk;
    Load(start, count, chunk.data());
    destination->Append(chunk.data(), count);
    return count;
}

int StagingRing::TakeChunk(ByteRing* destination, int start, int count, std::uint64_t first) {
    if (!destination || !Fits(start, count)) return 0;
    std::array<std::uint8_t, kLargestChunk> chunk;
    Load(start, count, chunk.data());
    // If any byte loaded above came from a later lap, the acquire load of it makes that lap's
    // begun_ visible here.
    const std::uint64_t begun = begun_.load(std::memory_order_relaxed);
    const std::uint64_t end = first + static_cast<std::uint64_t>(count);
    // taken_ only moves forward, so a chunk handled late cannot take back room already granted.
    if (end > taken_.load()) taken_.store(end);
    if (readerWaiting_.load()) roomFreed_.Set();
    // With size 1024 and first 100, begun 1124 is still intact: byte 1123 lands just before the
    // chunk, and byte 1124 would be the first to hit it.
    if (begun > first + static_cast<std::uint64_t>(ring_.Size())) return -1;
    destination->Append(chunk.data(), count);
    return count;
}

}  // namespace orv
