#pragma once
// The pulse rate of an analysis window from the beats found in it: the median beat-to-beat
// interval, trusted only when there are enough beats and most intervals agree with the median.
// Fixed memory, nothing allocated per sample; one thread.
#include <array>
#include <cstdint>

#include "pulse/analysis/blocks.h"
#include "pulse/estimate/beat_detector.h"

namespace orv {

struct WindowRate {
    double bpm = 0;     // 0: fewer than two beats in the window
    int intervals = 0;  // beat-to-beat intervals inside the window
    int agreeing = 0;   // of them, within 15 % of the median
    bool confident = false;
};

// Rate of the window [start, end) from n beat positions in ascending order (beats outside the
// window are ignored). Confident when the window holds at least 4 intervals, at least three in
// four lie within 15 % of the median, the beats span at least half the window and the rate lies
// within 25..250 bpm.
WindowRate RateOfWindow(const std::int64_t* beats, int n, std::int64_t start, std::int64_t end,
                        int rateHz);

class CRobustPulseRate {
  public:
    static constexpr int kWindow = kAnalysisWindow;
    static constexpr int kBeatsKept = 64;  // more than fit a window at 250 bpm and 500 samples/s

    explicit CRobustPulseRate(int rateHz = 200) : detector_(rateHz) {}

    // Takes the next sample; true when it completed a beat (see LastBeat).
    bool Add(int sample);
    std::int64_t LastBeat() const { return detector_.LastBeat(); }
    std::int64_t Samples() const { return detector_.Samples(); }

    // The rate of the last `window` samples given (fewer at the start). Not trusted when a wave
    // was taken for a reflected wave in a window of uneven beats: a premature beat, most likely,
    // which the rate then misses. Reflected waves behind regular beats keep the trust.
    WindowRate Rate(int window = kWindow) const;

  private:
    CBeatDetector detector_;
    std::array<std::int64_t, kBeatsKept> beats_{};
    // Where waves were taken for reflected waves, newest last.
    std::array<std::int64_t, kBeatsKept> echoes_{};
    std::int64_t echoCount_ = 0;
    int kept_ = 0;  // beats held, at most kBeatsKept
    int next_ = 0;  // cell of the next beat
};

}  // namespace orv
