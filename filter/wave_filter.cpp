#include "filter/wave_filter.h"

namespace orv {

int CWaveFilter50::Filter(int sample) {
    if (!primed_) {
        history_.fill(sample);
        primed_ = true;
    }
    history_[static_cast<std::size_t>(next_)] = sample;
    next_ = (next_ + 1) % 7;
    long long acc = 0;
    for (std::size_t k = 0; k < kTaps.size(); ++k) {
        acc +=
            static_cast<long long>(kTaps[k]) * history_[(static_cast<std::size_t>(next_) + k) % 7];
    }
    // Round half away from zero, so negative inputs behave like positive ones.
    return static_cast<int>(acc >= 0 ? (acc + 8) / 16 : -((-acc + 8) / 16));
}

}  // namespace orv
