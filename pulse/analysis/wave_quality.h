#pragma once
// The wave quality check behind the automatic stop: does the analysis window hold at least three
// clean pulse cycles (a low trough, a clear rise, a clear fall)? Dialog's thread.
#include "pulse/analysis/dialog_ports.h"
#include "wave/sample_ring.h"

namespace orv {

struct WaveJudgement {
    int pairs = 0;  // trough-peak pairs found, at most 20
    int rate = 0;   // pulse rate from the peak distances, rounded; 0 when fewer than 3 pairs
    bool Good() const { return pairs >= 3; }
};

// Judges n samples laid out from index 0 with the thresholds of the sample mode.
WaveJudgement JudgeWave(const WaveSample* samples, int n, bool is16Bit);

// Copies the window [windowStart, windowEnd) of ring (the whole ring when the two are equal),
// freezes view on it and, for a good window, shows its pulse rate. True when the window is good.
bool CheckWaveQuality(const SampleRing& ring, bool is16Bit, IPulseView& view);

}  // namespace orv
