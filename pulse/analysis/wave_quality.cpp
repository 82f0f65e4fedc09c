#include "pulse/analysis/wave_quality.h"

#include <array>

namespace orv {
namespace {

constexpr int kMaxPairs = 20;

struct Troughs {
    std::array<int, kMaxPairs> value;
    std::array<int, kMaxPairs> index;
    std::array<bool, kMaxPairs> confirmed{};
    Troughs() {
        value.fill(65535);
        index.fill(-1);
    }
};

// A trough is confirmed by a later sample more than rise above it, at least four samples on,
// when it lies below low and the sample five before it is not lower.
Troughs FindConfirmedTroughs(const WaveSample* s, int n, int low, int rise) {
    Troughs t;
    for (int i = 0, k = 0; i < n && k < kMaxPairs; ++i) {
        const int v = s[i];
        const auto slot = static_cast<size_t>(k);
        if (v <= t.value[slot]) {
            t.value[slot] = v;
            t.index[slot] = i;
            continue;
        }
        const int j = t.index[slot] <= 5 ? 0 : t.index[slot] - 5;
        if (t.value[slot] < low && v > t.value[slot] + rise && i > t.index[slot] + 3 &&
            s[j] >= t.value[slot]) {
            t.confirmed[slot] = true;
            ++k;
        }
    }
    return t;
}

// Peak r is searched after trough r and confirmed by a fall of more than rise. Returns the number
// of pairs and the peak positions.
int FindPeaks(const WaveSample* s, int n, int rise, const Troughs& t,
              std::array<int, kMaxPairs>& peakIndex) {
    std::array<int, kMaxPairs> value{};
    std::array<bool, kMaxPairs> confirmed{};
    peakIndex.fill(-1);
    int r = 0;
    for (int g = 0; g < n && r < kMaxPairs; ++g) {
        const int v = s[g];
        const auto slot = static_cast<size_t>(r);
        if (confirmed[slot]) continue;
        if (v > value[slot] && g > t.index[slot]) {
            value[slot] = v;
            peakIndex[slot] = g;
            continue;
        }
        if (g > t.index[slot] + 3 && t.confirmed[slot] && value[slot] > v + rise &&
            g > peakIndex[slot] + 3) {
            confirmed[slot] = true;
            if (value[slot] > t.value[slot]) ++r;
        }
    }
    return r;
}

}  // namespace

WaveJudgement JudgeWave(const WaveSample* samples, int n, bool is16Bit) {
    const int low = is16Bit ? 200 : 100;
    const int rise = is16Bit ? 100 : 60;
    const Troughs troughs = FindConfirmedTroughs(samples, n, low, rise);
    std::array<int, kMaxPairs> peakIndex;
    WaveJudgement j;
    j.pairs = FindPeaks(samples, n, rise, troughs, peakIndex);
    if (!j.Good()) return j;

    float sum = 0.0f;
    int counted = 0;
    for (int c = 0; c + 1 < j.pairs; ++c) {
        const int d = peakIndex[static_cast<size_t>(c + 1)] - peakIndex[static_cast<size_t>(c)];
        if (d == 0) continue;
        sum += static_cast<float>(12000.0 / d);
        ++counted;
    }
    j.rate = counted > 0 ? static_cast<int>(sum / static_cast<float>(counted) + 0.5) : 0;
    return j;
}

bool CheckWaveQuality(const SampleRing& ring, bool is16Bit, IPulseView& view) {
    int n = SampleRing::Distance(ring.windowStart, ring.windowEnd);
    if (n == 0) n = SampleRing::kCapacity;
    std::array<WaveSample, SampleRing::kCapacity> copy;
    ring.CopyFrom(ring.windowStart, copy.data(), n);

    view.SetFrozen(true);
    view.SetSamples(copy.data(), n);
    const WaveJudgement j = JudgeWave(copy.data(), n, is16Bit);
    if (!j.Good()) return false;
    view.SetPulseRate(j.rate);
    return true;
}

}  // namespace orv
