#include "pulse/hrv/beat_list.h"

namespace orv {

CBeatList::CBeatList(int rateHz, int topSample, IBeatSink& sink)
    : timer_(rateHz, topSample), rule_(sink) {}

void CBeatList::Add(int sample) {
    if (!timer_.Add(sample)) return;
    HrvBeat beat;
    beat.timeS = timer_.LastPeak() / timer_.RateHz();
    if (lastS_ >= 0) {
        beat.intervalMs = 1000.0 * (beat.timeS - lastS_);
        beat.flag = timer_.LastSignal();
    }
    lastS_ = beat.timeS;
    // Refinement may, rarely, move a beat to or behind the one before: no interval to measure.
    if (beat.intervalMs < 0) beat.intervalMs = 0;
    rule_.Add(beat);
}

void CBeatList::Add(const int* samples, int count) {
    for (int i = 0; i < count; ++i) Add(samples[i]);
}

}  // namespace orv
