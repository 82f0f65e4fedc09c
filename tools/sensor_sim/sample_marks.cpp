/*
 * Picks moments at random for marking a sample, and overwrites the sample's bytes in a pulse or
 * frame buffer that is already built.
 */
#include "tools/sensor_sim/sample_marks.h"

namespace orv {
namespace {

// A frame: F0 C0, address, gain, battery, counter, the sample count, the samples, the sum.
constexpr size_t kCountAt = 6;
constexpr size_t kHeaderBytes = 7;

}  // namespace

CSampleMarks::CSampleMarks(int intervalMs, std::uint32_t seed)
    : intervalNs_(std::int64_t{intervalMs} * 1000000), rng_(seed) {}

bool CSampleMarks::Due(std::int64_t nowNs) {
    std::uniform_int_distribution<std::int64_t> gap(intervalNs_ * 3 / 4, intervalNs_ * 5 / 4);
    if (nextNs_ < 0) nextNs_ = nowNs + gap(rng_);
    if (nowNs < nextNs_) return false;
    // Counted from now and not from the time that was due, so a late call does not bring a burst
    // of marks.
    nextNs_ = nowNs + gap(rng_);
    return true;
}

void MarkPulseSample(std::vector<std::uint8_t>& bytes, bool wide) {
    if (bytes.empty()) return;
    if (!wide) {
        bytes.back() = 0xFF;
        return;
    }
    if (bytes.size() < 2) return;
    bytes[bytes.size() - 2] = 0xFF;  // 511: the low byte, then the high one
    bytes.back() = 0x01;
}

bool MarkFrameSample(std::vector<std::uint8_t>& bytes, size_t offset) {
    if (bytes.size() < offset + kHeaderBytes + 1) return false;
    const size_t n = bytes[offset + kCountAt];
    const size_t sumAt = offset + kHeaderBytes + n;
    if (n == 0 || sumAt >= bytes.size()) return false;
    std::uint8_t& last = bytes[sumAt - 1];
    std::uint8_t& sum = bytes[sumAt];
    // Swaps the old sample for 0xFF in the sum, modulo 256: a sum of 0x10 with a last sample of
    // 0x80 becomes 0x8F. It must run before last is overwritten.
    sum = static_cast<std::uint8_t>(sum - last + 0xFF);
    last = 0xFF;
    return true;
}

}  // namespace orv
