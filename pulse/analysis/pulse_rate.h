#pragma once
// Pulse rate from blocks of the sample stream (200 samples per second, so d samples between two
// pulses are 12000 / d beats per minute). Lives in the pulse demo's dialog; dialog's thread only.
#include <array>
#include <climits>
#include <string>

#include "wave/sample_ring.h"

namespace orv {

// Finds the peaks and troughs of each block, measures each against the previous accepted one of
// its kind (also across block borders) and keeps the plausible peak-based rates in a history.
class CPulseRate {
  public:
    static constexpr int PR_NONE = INT_MAX;  // no reference position yet
    static constexpr int kHistory = 10;

    // debugFilePath: where each accepted peak is logged as "pos(value)"; empty for none.
    explicit CPulseRate(std::string debugFilePath) : debugFilePath_(std::move(debugFilePath)) {}

    // Positions of the last accepted peak and trough, counted from the first sample of the next
    // block (so normally negative).
    int lastPeakPos = PR_NONE;
    int lastTroughPos = PR_NONE;
    std::array<float, kHistory> prHistory{};  // latest plausible rates; 0.0 = empty slot
    int historyIndex = -1;                    // slot written last

    // Back to the state of a fresh start of sampling.
    void Reset();

    // Analyses count consecutive samples that follow the previous block directly (the caller
    // passes kGainBlock). Returns the block's own rate estimate, 0 when it has none. Blocks whose
    // height (over their first kGainBlock samples) is below 30 change nothing.
    float CalculatePR(const WaveSample* samples, int count);

    // Mean of the history slots above 0; 0 when the history is empty.
    float HistoryMean() const;

  private:
    std::string debugFilePath_;
};

}  // namespace orv
