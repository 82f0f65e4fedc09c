/*
 * Gates a frame on its length before its checksum, since the final byte can be read only once the
 * length is known to cover it.
 */
#include "wireless/engine/frame_assembly.h"

namespace orv {

std::uint8_t CheckSum(const std::uint8_t* data, int length) {
    if (!data || length <= 0) return 0;
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += data[i];
    return static_cast<std::uint8_t>(sum);
}

bool IsIntact(const std::uint8_t* frame, int length) {
    if (frame == nullptr || length < kMinFrame) return false;
    // N = 3 requires length 11, with the checksum at index 10.
    if (frame[kFrameCountByte] + kMinFrame != length) return false;
    return CheckSum(frame, length - 1) == frame[length - 1];
}

}  // namespace orv
