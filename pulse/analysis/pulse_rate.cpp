#include "pulse/analysis/pulse_rate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/trace.h"
#include "pulse/analysis/blocks.h"
#include "pulse/analysis/debug_file.h"

namespace orv {
namespace {

constexpr int kMinHeight = 30;
constexpr int kMaxExtrema = 20;
constexpr int kNearLevel = 20;  // an extremum lies within this of the block's max or min
constexpr int kMinGap = 40;     // extrema this close are the same pulse
constexpr int kMaxGap = 410;    // farther apart: a pulse was missed, no rate
constexpr int kCandidateStart = 32767;

struct Extrema {
    std::array<int, kMaxExtrema> pos{};
    int count = 0;
    int Last() const { return pos[static_cast<size_t>(count - 1)]; }
};

// Troughs: an equal sample moves the candidate to the later position.
Extrema FindTroughs(const WaveSample* s, int count, int min, int thr) {
    Extrema out;
    int c = kCandidateStart, p = 0;
    for (int i = 0; i < count && out.count < kMaxExtrema; ++i) {
        const int v = s[i];
        if (v <= c) {
            c = v;
            p = i;
            continue;
        }
        const bool confirmed = (i > p + 10 && v > c + thr) || i == count - 1;
        if (!confirmed || std::abs(c - min) >= kNearLevel) continue;
        if (out.count > 0 && std::abs(p - out.Last()) <= kMinGap) continue;
        out.pos[static_cast<size_t>(out.count++)] = p;
        c = kCandidateStart;
        p = 0;
    }
    return out;
}

// Peaks: an equal sample keeps the earlier position. Each accepted peak goes to the debug file.
Extrema FindPeaks(const WaveSample* s, int count, int max, int thr, const std::string& debugPath) {
    Extrema out;
    int c = 0, p = 0;
    for (int i = 0; i < count && out.count < kMaxExtrema; ++i) {
        const int v = s[i];
        if (v > c) {
            c = v;
            p = i;
            continue;
        }
        const bool confirmed = (i > p + 5 && v <= c - thr) || i == count - 1;
        if (!confirmed || std::abs(c - max) >= kNearLevel) continue;
        if (out.count > 0 && p - out.Last() <= kMinGap) continue;
        out.pos[static_cast<size_t>(out.count++)] = p;
        char line[32];
        std::snprintf(line, sizeof line, "%d(%d)\n", p, c);
        AppendDebugLine(debugPath, line);
        c = 0;
        p = 0;
    }
    return out;
}

// Rates between consecutive extrema, carried over from the previous block through lastPos.
// Plausible rates go to history when it is given. Returns the mean rate, 0 when none.
float RatesFrom(const Extrema& e, int count, int& lastPos, CPulseRate* history) {
    float sum = 0.0f;
    int n = 0;
    for (int k = 0; k < e.count; ++k) {
        const int q = e.pos[static_cast<size_t>(k)];
        if (lastPos == CPulseRate::PR_NONE) {
            lastPos = q;
            continue;
        }
        const int d = q - lastPos;
        if (d <= kMinGap) continue;
        lastPos = q;
        if (d > kMaxGap) continue;
        const float rate = static_cast<float>(12000.0 / d);
        sum += rate;
        ++n;
        if (history && rate >= 25.0 && rate <= 250.0) {
            history->historyIndex = (history->historyIndex + 1) % CPulseRate::kHistory;
            history->prHistory[static_cast<size_t>(history->historyIndex)] = rate;
        }
    }
    if (e.count > 0) lastPos -= count;
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

}  // namespace

void CPulseRate::Reset() {
    lastPeakPos = lastTroughPos = PR_NONE;
    prHistory.fill(0.0f);
    historyIndex = -1;
}

float CPulseRate::CalculatePR(const WaveSample* samples, int count) {
    int max = 0, min = 32767;
    // Never read beyond the block, should a caller pass fewer samples than a block.
    const int span = std::min(count, kGainBlock);
    for (int i = 0; i < span; ++i) {
        max = std::max<int>(max, samples[i]);
        min = std::min<int>(min, samples[i]);
    }
    const int nWaveHeight = max - min;
    if (nWaveHeight < kMinHeight) {
        TraceF("CalculatePR: nWaveHeight=%d; return 0!\n", nWaveHeight);
        return 0.0f;
    }
    const int thr = nWaveHeight / 4;
    const Extrema troughs = FindTroughs(samples, count, min, thr);
    const Extrema peaks = FindPeaks(samples, count, max, thr, debugFilePath_);

    const float fPR1 = RatesFrom(peaks, count, lastPeakPos, this);
    const float fPR2 = RatesFrom(troughs, count, lastTroughPos, nullptr);
    TraceF("CalculatePR: maxCount=%d; minCount=%d; fPR1=%.1f; fPR2=%.2f\n", peaks.count,
           troughs.count, static_cast<double>(fPR1), static_cast<double>(fPR2));

    if (fPR1 > 0 && fPR2 > 0) return (fPR1 + fPR2) * 0.5f;
    if (fPR1 > 0) return fPR1;
    if (fPR2 > 0) return fPR2;
    return 0.0f;
}

float CPulseRate::HistoryMean() const {
    float sum = 0.0f;
    int n = 0;
    for (float r : prHistory) {
        if (r > 0) {
            sum += r;
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

}  // namespace orv
