/*
 * Checks the wave filter by what it does to synthetic signals, and the binding that loads the same
 * kind of filter from a library. The filter tests feed samples one by one to a fresh
 * CWaveFilter50, since its output depends on the samples before. They look at gain by frequency,
 * at the delay of a pulse's peak and at the first outputs. The binding test goes through refused
 * folders, a successful bind and a release.
 */
#include "filter/wave_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "filter/filter_binding.h"
#include "platform/program_path.h"

namespace orv {
namespace {

constexpr double kRate = 200.0;
constexpr double kPi = 3.14159265358979323846;

// Peak-to-peak gain of the filter for a sine of freq Hz around 256, after it settles.
double Gain(double freq) {
    CWaveFilter50 f;
    const double amplitude = 200.0;
    int lo = 1 << 30, hi = -(1 << 30);
    for (int i = 0; i < 2000; ++i) {
        const int in =
            static_cast<int>(std::lround(256 + amplitude * std::sin(2 * kPi * freq * i / kRate)));
        const int out = f.Filter(in);
        // The first 1000 outputs, five seconds at 200 samples/s, are ignored so that the start-up
        // does not widen the range.
        if (i >= 1000) lo = std::min(lo, out), hi = std::max(hi, out);
    }
    // The input swings over 400, so an output between 56 and 456 counts as a gain of 1.
    return (hi - lo) / (2 * amplitude);
}

TEST(WaveFilter, FrequencyResponse) {
    struct Band {
        double freq, minGain, maxGain;
    } bands[] = {
        {1.2, 0.99, 1.01},   // 72 bpm
        {5.0, 0.95, 1.01},   // the pulse's upstroke
        {50.0, 0.0, 0.01},   // mains hum
        {100.0, 0.0, 0.01},  // the highest frequency at 200 samples/s
        {40.0, 0.0, 0.12},   // noise above the pulse band
    };
    for (const auto& b : bands) {
        const double g = Gain(b.freq);
        EXPECT_GE(g, b.minGain) << b.freq << " Hz";
        EXPECT_LE(g, b.maxGain) << b.freq << " Hz";
    }
}

TEST(WaveFilter, PeakMovesByTheFixedDelayOnly) {
    CWaveFilter50 f;
    std::vector<int> in, out;
    for (int i = 0; i < 400; ++i) {
        // One period is 167 samples, 0.835 s, which makes about 71.9 beats per minute.
        const double t = (i % 167) / 167.0;  // 72 bpm: a sharp rise and slow fall
        const double pulse = t < 0.15 ? t / 0.15 : std::exp(-(t - 0.15) * 5);
        const double hum = 15 * std::sin(2 * kPi * 50 * i / kRate);
        in.push_back(static_cast<int>(std::lround(100 + 150 * pulse)));
        // Only the filter's input carries the hum; in keeps the clean pulse, so its maximum marks
        // the true peak.
        out.push_back(f.Filter(static_cast<int>(std::lround(100 + 150 * pulse + hum))));
    }
    // The range 170 to 330 lies inside the second period, samples 167 to 333, so it holds a single
    // peak, at 192 in the input, and leaves the first period for settling.
    const auto inPeak = std::max_element(in.begin() + 170, in.begin() + 330) - in.begin();
    const auto outPeak = std::max_element(out.begin() + 170, out.begin() + 330) - out.begin();
    EXPECT_LE(std::abs(outPeak - inPeak - CWaveFilter50::kDelay), 1);
}

TEST(WaveFilter, ConstantInputPassesFromTheFirstSample) {
    CWaveFilter50 f;
    // A filter that started from a history of zeros would climb towards 300 and fail here.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Filter(300), 300);
}

TEST(FilterBinding, BindsOnlyFromAnAbsoluteFolderThatHoldsTheLibrary) {
    CFilterBinding b;
    EXPECT_FALSE(b.Bind("relative/dir"));
    EXPECT_FALSE(b.Bind("/nonexistent-folder"));
    EXPECT_FALSE(b.Bind("C:\\nonexistent-folder"));
    EXPECT_FALSE(b.IsBound());
#ifdef _WIN32
    const std::string dir = ProgramDir();  // the build copies OrvFilter.dll beside the test
#else
    const std::string dir = ORV_BIN_DIR;
#endif
    ASSERT_TRUE(b.Bind(dir));
    EXPECT_NE(b.hFilterLib, nullptr);
    // Calling through the pointer shows that the library's function was really found, beyond a
    // non-null handle.
    EXPECT_EQ(b.pfnWaveFilter(123), 123);
    b.Release();
    EXPECT_EQ(b.hFilterLib, nullptr);
    EXPECT_FALSE(b.IsBound());
}

}  // namespace
}  // namespace orv
