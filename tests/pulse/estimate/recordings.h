#pragma once
// Generated recordings with their true beats, from the simulator's own wave, for the tests of
// the pulse-rate estimates.
#include <cstdint>
#include <vector>

#include "tools/sensor_sim/pulse_wave.h"

namespace orv::test {

struct Recording {
    std::vector<int> samples;
    std::vector<std::int64_t> beatStarts;  // index of the first sample of every beat
};

// seconds of samples at 200 per second from a sensor held at one gain step, or, with gainSteps,
// moved every 2150 samples (five blocks) through steps 3, 6, 2, 8, 4, 10, 1, 5: what kestrow
// records while its automatic gain works.
inline Recording Record(const WaveSettings& settings, bool is16Bit, double seconds,
                        bool gainSteps = false) {
    static constexpr int kSteps[] = {3, 6, 2, 8, 4, 10, 1, 5};
    CPulseWave wave(settings);
    Recording r;
    const auto n = static_cast<std::int64_t>(seconds * 200);
    r.samples.reserve(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const int gain = gainSteps ? kSteps[(i / 2150) % 8] : kReferenceGain;
        r.samples.push_back(wave.Next(200, gain, 0, is16Bit));
        if (wave.BeatStarted()) r.beatStarts.push_back(i);
    }
    return r;
}

// The true mean rate of [start, end): beats counted over the time they span; 0 without two beats.
inline double TrueRate(const Recording& r, std::int64_t start, std::int64_t end) {
    std::int64_t first = -1, last = -1;
    int n = 0;
    for (std::int64_t b : r.beatStarts) {
        if (b < start || b >= end) continue;
        if (first < 0) first = b;
        last = b;
        ++n;
    }
    return n >= 2 ? 12000.0 * (n - 1) / static_cast<double>(last - first) : 0.0;
}

}  // namespace orv::test
