/*
 * Runs the sweep's window events, painting and copying under the mutex that also guards the
 * gathered damage.
 */
#include "wave/wave_feed.h"

namespace orv {

void CWaveFeed::Clear() {
    std::lock_guard lock(mutex_);
    sweep_.Clear();
}

void CWaveFeed::OnCreate() {
    std::lock_guard lock(mutex_);
    sweep_.OnCreate();
}

void CWaveFeed::OnDestroy() {
    std::lock_guard lock(mutex_);
    sweep_.OnDestroy();
}

void CWaveFeed::OnSize(int clientWidth) {
    std::lock_guard lock(mutex_);
    sweep_.OnSize(clientWidth);
}

GatheredDamage CWaveFeed::TakeDamage() {
    std::lock_guard lock(mutex_);
    // Copying, resetting and clearing the flag share one lock hold, so a change arriving
    // afterwards finds flushAsked_ false and its damage asks for a new flush.
    const GatheredDamage taken = pending_;
    pending_.Reset();
    flushAsked_ = false;
    return taken;
}

void CWaveFeed::Paint(const WaveRect& client, WavePicture& picture) {
    std::lock_guard lock(mutex_);
    sweep_.Paint(client, picture);
}

WaveSweep CWaveFeed::Snapshot() const {
    std::lock_guard lock(mutex_);
    return sweep_;
}

}  // namespace orv
