#pragma once
// The beat list of a pulse wave as it streams in: every beat's time to a fraction of a sample,
// its interval from the beat before and the verdict on that interval (CBeatTimer, then
// CArtefactRule), handed to a sink in order, a few beats after they happened. Fed sample by
// sample or block by block, live or over a whole recording; Finish() hands on the beats still
// held at the end. Fixed memory, nothing allocated; one thread.
#include <cstdint>

#include "pulse/hrv/artefact_rule.h"
#include "pulse/hrv/beat_timing.h"

namespace orv {

class CBeatList {
  public:
    // rateHz: samples a second, 50..760; topSample: where the wave clips (255 for 8-bit
    // samples, 511 for 16-bit ones).
    CBeatList(int rateHz, int topSample, IBeatSink& sink);

    void Add(int sample);
    void Add(const int* samples, int count);
    void Finish() { rule_.Finish(); }

    std::int64_t Samples() const { return timer_.Samples(); }
    int RateHz() const { return timer_.RateHz(); }

  private:
    CBeatTimer timer_;
    CArtefactRule rule_;
    double lastS_ = -1;  // the last beat's time; none before the first
};

}  // namespace orv
