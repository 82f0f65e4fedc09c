/*
 * Sizes the analysis window to the sample rate and re-evaluates it on a beat, or after a quarter
 * second without one.
 */
#include "pulse/estimate/live_rate.h"

#include <algorithm>

namespace orv {

void CLiveRobustRate::Reset(int rateHz) {
    rateHz_ = std::clamp(rateHz, kLowestRateHz, kHighestRateHz);
    estimate_ = CRobustPulseRate(rateHz_);
    // Widened to 64 bits before multiplying; at 400 samples/s the window holds twice as many
    // samples as at 200.
    window_ = static_cast<int>(static_cast<std::int64_t>(CRobustPulseRate::kWindow) * rateHz_ /
                               kDefaultRateHz);
    refresh_ = rateHz_ / 4;
    sinceRefresh_ = 0;
    figure_ = {};
}

bool CLiveRobustRate::Add(int sample) {
    const bool beat = estimate_.Add(sample);
    if (!beat && ++sinceRefresh_ < refresh_) return false;
    sinceRefresh_ = 0;
    figure_ = Rate();
    return true;
}

int ShownRate(const WindowRate& r) { return r.confident ? static_cast<int>(r.bpm + 0.5) : 0; }

}  // namespace orv
