#pragma once
// The circular sample store of both programs: 2048 cells, at most 2047 samples held.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

// One sample: 0..255 (8-bit sensors, wireless bytes), 0..511 (16-bit pulse sensors) or a
// filter result.
using WaveSample = std::uint16_t;

// Positions are cell indexes 0..2047. A new or reset ring has every position at cell 0.
// Not thread-safe: its owner guards it.
class SampleRing {
  public:
    static constexpr int kCapacity = 2048;

    int oldest = 0;
    int write = 0;
    int gainMark = 0;     // start of the next 430-sample block for the gain step
    int windowStart = 0;  // [windowStart, windowEnd) is the analysis window
    int windowEnd = 0;

    // Cells from a forward to b: (b - a) mod 2048, 0 when equal.
    static int Distance(int a, int b) { return (b - a + kCapacity) % kCapacity; }
    static int Advance(int pos, int n) { return (pos + n) % kCapacity; }

    void Reset();
    // Stores v at write and advances write; drops the oldest sample when the ring is full.
    void Append(WaveSample v) {
        cells_[static_cast<size_t>(write)] = v;
        write = Advance(write, 1);
        if (write == oldest) oldest = Advance(oldest, 1);
    }
    // Stores n 8-bit samples, each widened to 16 bits; same result as Append of each byte.
    void AppendBytes(const std::uint8_t* bytes, int n);
    int Count() const { return Distance(oldest, write); }

    // Copies n samples starting at oldest, oldest first, wrapping; the ring is unchanged.
    // Returns false and does nothing when out is missing or n is 0.
    bool CopyOut(WaveSample* out, int n) const { return CopyFrom(oldest, out, n); }
    // Copies n samples starting at position from, wrapping; false when out is missing or n <= 0.
    bool CopyFrom(int from, WaveSample* out, int n) const;

    WaveSample At(int pos) const { return cells_[static_cast<size_t>(pos % kCapacity)]; }

  private:
    std::array<WaveSample, kCapacity> cells_{};
};

}  // namespace orv
