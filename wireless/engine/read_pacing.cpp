#include "wireless/engine/read_pacing.h"

#include <algorithm>

namespace orv {

ReadPacing::ReadPacing(int byteNs, int stagingSize)
    : byteNs_(std::max(0, byteNs)),
      restMs_(static_cast<int>(std::min<std::int64_t>(
          kPauseMs, std::int64_t{std::max(0, stagingSize) / 4} * std::max(0, byteNs) / 1000000))) {}

int ReadPacing::ByteNanos(int baud, int dataBits, char parity, int stopBits) {
    if (baud <= 0) return 0;
    const bool parityBit = parity != 'n' && parity != 'N';
    const int bits = 1 + dataBits + (parityBit ? 1 : 0) + stopBits;
    // Adding half of baud rounds to nearest: 115200 at 8N1 gives 86806.
    return static_cast<int>((std::int64_t{bits} * 1000000000 + baud / 2) / baud);
}

void ReadPacing::NoteUse(int count, std::int64_t sinceNs) {
    if (byteNs_ == 0) return;
    const double carried = static_cast<double>(count) * byteNs_;
    const double share = sinceNs > 0 ? std::min(1.0, carried / static_cast<double>(sinceNs)) : 1.0;
    // A read 10 ms after the previous one moves use_ a fifth of the way to its share.
    const double weight = std::min(1.0, static_cast<double>(sinceNs) / kUseWindowNs);
    use_ += weight * (share - use_);
    rest_ = use_ >= (rest_ ? 0.7 : 0.85);
}

std::int64_t ReadPacing::BeforeNowNs(int index, int count, std::int64_t sinceNs,
                                     bool rested) const {
    const std::int64_t length = std::int64_t{count} * byteNs_;
    // More than the line's baud carries in the rest: a USB receiver, not held to its nominal
    // baud, brought them; a steady stream then spread them evenly through the rest.
    if (rested && length > sinceNs && count > 0)
        return std::int64_t{count - 1 - index} * sinceNs / count;
    const std::int64_t lastBefore = rested ? std::max<std::int64_t>(0, sinceNs - length) : 0;
    return std::min(sinceNs, lastBefore + std::int64_t{count - 1 - index} * byteNs_);
}

}  // namespace orv
