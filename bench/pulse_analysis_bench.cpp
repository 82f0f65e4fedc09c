// Cost of the pulse analysis on the dialog's thread: one gain step (amplitude, pulse rate and the
// gain rule over a 430-sample block) and one quality check over a whole 2048-sample ring.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pulse/analysis/pulse_analysis.h"

namespace orv {
namespace {

// The dialog's side, reduced to counting what it is asked to do.
struct CountingDialog : IPulseView, ICommandSender, IAnalysisControls, IHintLine {
    long calls = 0;  // keeps the calls from being optimised away
    void SetFrozen(bool) override { ++calls; }
    void SetSamples(const WaveSample*, int) override { ++calls; }
    void SetPulseRate(int) override { ++calls; }
    void SetAmplitude(int) override { ++calls; }
    void SendCommand(std::uint8_t) override { ++calls; }
    bool AutoAdjustChecked() const override { return true; }
    void ShowGain(int) override { ++calls; }
    void ShowBaseline(int) override { ++calls; }
    void ShowHint(std::string_view, int, std::string_view) override { ++calls; }
};

// Fills every cell with a pulse wave of 128 samples a beat (93.75 per minute at 200 samples per
// second): sharp rise, slow fall. 2048 is 16 beats, so blocks may wrap around the ring freely.
void FillPulse(SampleRing& ring, int base, int height) {
    const double period = 128;
    for (int i = 0; i < SampleRing::kCapacity; ++i) {
        const double phase = std::fmod(i, period) / period;
        const double shape = phase < 0.15 ? phase / 0.15 : std::exp(-(phase - 0.15) * 4.0);
        ring.Append(static_cast<WaveSample>(base + height * shape));
    }
}

std::string DebugPath() {
    return (std::filesystem::temp_directory_path() /
            ("orv_bench_KestrowDlg_" + std::to_string(::getpid()) + ".txt"))
        .string();
}

// Arg 0: no debug file; arg 1: each accepted peak appended to a real file, as the program does.
void BM_GainStep(benchmark::State& state) {
    const std::string path = state.range(0) ? DebugPath() : std::string();
    CountingDialog dlg;
    CPulseAnalysis analysis({dlg, dlg, dlg, dlg}, path);
    SampleRing ring;
    FillPulse(ring, 60, 120);
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis.AutoAdjustGain(ring, 0));
        // The next block follows directly, as the receive handler's gain mark does.
        ring.gainMark = SampleRing::Advance(ring.gainMark, kGainBlock);
    }
    if (!path.empty()) std::remove(path.c_str());
    state.counters["shown rate"] = static_cast<double>(analysis.pulseRate.HistoryMean());
}
BENCHMARK(BM_GainStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CheckWaveQuality2048(benchmark::State& state) {
    CountingDialog dlg;
    CPulseAnalysis analysis({dlg, dlg, dlg, dlg}, "");
    SampleRing ring;
    FillPulse(ring, 20, 150);
    ring.windowStart = ring.windowEnd = ring.write;  // the whole ring: 2048 samples
    bool good = false;
    for (auto _ : state) benchmark::DoNotOptimize(good = analysis.CheckWaveQuality(ring, 0));
    state.counters["window good"] = good;
}
BENCHMARK(BM_CheckWaveQuality2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
