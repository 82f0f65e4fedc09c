/*
 * Bulk writes and reads for the ring; reads leave its positions unchanged and split at the wrap.
 */
#include "wave/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace orv {

void SampleRing::Reset() { oldest = write = gainMark = windowStart = windowEnd = 0; }

void SampleRing::AppendBytes(const std::uint8_t* bytes, int n) {
    if (!bytes) return;
    for (int i = 0; i < n; ++i) Append(bytes[i]);
}

bool SampleRing::CopyFrom(int from, WaveSample* out, int n) const {
    if (!out || n <= 0) return false;
    // Folds negative starts into range too: -1 becomes 2047, so one cell is copied before
    // continuing at 0.
    int pos = ((from % kCapacity) + kCapacity) % kCapacity;
    while (n > 0) {
        const int run = std::min(n, kCapacity - pos);
        std::memcpy(out, cells_.data() + pos, static_cast<size_t>(run) * sizeof(WaveSample));
        out += run;
        n -= run;
        pos = 0;
    }
    return true;
}

}  // namespace orv
