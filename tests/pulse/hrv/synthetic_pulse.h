#pragma once
// Pulse waves made for the HRV tests, with the true time of every beat's peak: a steep rise, a
// slower fall and a dicrotic wave, at known times to a fraction of a sample, with measurement
// noise; and the artefacts real recordings bring (a stretch at 0, a clipped top, a frozen value).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace orv::test {

struct SyntheticPulse {
    std::vector<int> samples;
    std::vector<double> peaksS;  // the peak of every beat's own shape, seconds
    // Where the wave drawn, without its noise, is highest around each beat: the peak moved a
    // little by the baseline's slope, where one reading the wave would mark the beat.
    std::vector<double> wavePeaksS;
};

// A beat's shape around its peak at 0, 1 at the peak: rising in about 60 ms, falling over about
// 200 ms, its dicrotic wave a quarter as tall 250 ms on.
inline double BeatShape(double t, double echoHeight = 0.25) {
    const double main = t < 0 ? std::exp(-0.5 * (t / 0.045) * (t / 0.045))
                              : std::exp(-0.5 * (t / 0.11) * (t / 0.11));
    const double echo = echoHeight * std::exp(-0.5 * ((t - 0.25) / 0.05) * ((t - 0.25) / 0.05));
    return main + echo;
}

struct Look {
    int rateHz = 200;
    int top = 255;          // the highest sample
    double amplitude = 60;  // peak to peak
    double noise = 1.0;     // Gaussian, standard deviation in sample units
    // With breathing (0.25 Hz) the baseline wanders by this share of the amplitude and the
    // amplitude swings by the next; the dicrotic wave varies beat to beat by the third.
    double breathWander = 0.3, swing = 0.15, echoSpread = 0.5;
    unsigned seed = 7;
};

// Beats at times peaksS (seconds), drawn for seconds around the middle of 0..look.top, each at
// its own height and with its own dicrotic wave, over a slow baseline wander as well.
inline SyntheticPulse Draw(const std::vector<double>& peaksS, double seconds,
                           const Look& look = {}) {
    const int rateHz = look.rateHz, top = look.top;
    const double amplitude = look.amplitude, noise = look.noise;
    SyntheticPulse p;
    p.peaksS = peaksS;
    std::mt19937 rng(look.seed);
    std::normal_distribution<double> n01(0, 1);
    std::uniform_real_distribution<double> u01(0, 1);
    std::vector<double> echo(peaksS.size()), height(peaksS.size());
    constexpr double kTwoPi = 2 * std::numbers::pi;
    for (size_t k = 0; k < peaksS.size(); ++k) {
        echo[k] = 0.25 * (1 + look.echoSpread * (2 * u01(rng) - 1));
        height[k] = 1 + look.swing * std::sin(kTwoPi * 0.25 * peaksS[k]);
    }
    size_t next = 0;
    // The wave without noise at t; beats before `next` are past.
    const auto clean = [&](double t) {
        while (next < peaksS.size() && peaksS[next] < t - 1.0) ++next;
        double v = 0;
        for (size_t k = next; k < peaksS.size() && peaksS[k] < t + 0.5; ++k)
            v += height[k] * BeatShape(t - peaksS[k], echo[k]);
        const double wander = amplitude * (0.1 * std::sin(kTwoPi * t / 23.0) +
                                           look.breathWander * std::sin(kTwoPi * 0.25 * t + 0.7));
        return (top + 1) / 2.0 - amplitude / 2 + amplitude * v + wander;
    };
    for (double peak : peaksS) {
        double best = peak, bestValue = -1e9;
        for (double t = peak - 0.06; t <= peak + 0.06; t += 1e-4) {
            const double v = clean(t);
            if (v > bestValue) best = t, bestValue = v;
        }
        p.wavePeaksS.push_back(best);
    }
    next = 0;
    const auto n = static_cast<std::int64_t>(seconds * rateHz);
    p.samples.resize(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = clean(static_cast<double>(i) / rateHz) + noise * n01(rng);
        p.samples[static_cast<size_t>(i)] = std::clamp(static_cast<int>(std::lround(x)), 0, top);
    }
    return p;
}

// Intervals with a breathing swing (0.25 Hz), a slower one (0.1 Hz) and noise, as a resting
// heart: times of the beats from firstS until seconds.
inline std::vector<double> RestingBeats(double seconds, double meanMs = 850, double rsaMs = 30,
                                        double lfMs = 25, double noiseMs = 12, unsigned seed = 3,
                                        double firstS = 0.6) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> n01(0, 1);
    std::vector<double> times;
    for (double t = firstS; t < seconds;) {
        times.push_back(t);
        const double ms = meanMs + rsaMs * std::sin(2 * std::numbers::pi * 0.25 * t) +
                          lfMs * std::sin(2 * std::numbers::pi * 0.1 * t + 1.0) +
                          noiseMs * n01(rng);
        t += ms / 1000.0;
    }
    return times;
}

// The samples of [fromS, toS) set to value (0: no signal; any other: the wave stood still).
inline void Hold(SyntheticPulse& p, double fromS, double toS, int value, int rateHz = 200) {
    for (auto i = static_cast<std::int64_t>(fromS * rateHz);
         i < static_cast<std::int64_t>(toS * rateHz) && i < std::ssize(p.samples); ++i)
        p.samples[static_cast<size_t>(i)] = value;
}

// The wave of [fromS, toS) lifted by `lift` and clipped at top, as when the gain was too high.
inline void Clip(SyntheticPulse& p, double fromS, double toS, int lift, int top = 255,
                 int rateHz = 200) {
    for (auto i = static_cast<std::int64_t>(fromS * rateHz);
         i < static_cast<std::int64_t>(toS * rateHz) && i < std::ssize(p.samples); ++i)
        p.samples[static_cast<size_t>(i)] = std::min(top, p.samples[static_cast<size_t>(i)] + lift);
}

}  // namespace orv::test
