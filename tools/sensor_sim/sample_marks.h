#pragma once
// Marked samples for measuring how long a sample takes from the line to the screen. Now and then
// a sample takes the top value of its width, which the simulated waves stay well below, so a
// probe watching the screen can tell when it appears; the simulator logs when its bytes went
// into the terminal. Marks fall 0.75 to 1.25 intervals apart at random, so they land at every
// phase of a program's timers. Plain logic, no I/O; one thread.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace orv {

class CSampleMarks {
  public:
    static constexpr int kDefaultIntervalMs = 300;

    explicit CSampleMarks(int intervalMs = kDefaultIntervalMs, std::uint32_t seed = 1);

    // Whether the sample sent at nowNs (any monotonic clock) is to be marked. The first mark
    // falls one interval or so after the first call.
    bool Due(std::int64_t nowNs);

  private:
    std::int64_t intervalNs_;
    std::int64_t nextNs_ = -1;
    std::mt19937 rng_;
};

// The pulse sample in bytes (one byte, or two with the low byte first) becomes the top value.
void MarkPulseSample(std::vector<std::uint8_t>& bytes, bool wide);

// The last sample of the receiver frame starting at offset becomes 0xFF and the frame's checksum
// follows; false, and nothing changed, when the frame carries no sample.
bool MarkFrameSample(std::vector<std::uint8_t>& bytes, size_t offset);

}  // namespace orv
