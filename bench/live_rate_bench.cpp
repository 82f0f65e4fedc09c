// Cost of the robust pulse-rate estimate on kestrow's receive path: one sample through the live
// estimate (beat detector, and the window evaluated at every beat and every quarter second),
// and one evaluation of the 1720-sample window on its own. At 200 samples/s the dialog's thread
// spends 200 x the first figure a second on it.
#include <benchmark/benchmark.h>

#include <vector>

#include "pulse/estimate/live_rate.h"
#include "tools/sensor_sim/pulse_wave.h"

namespace orv {
namespace {

std::vector<int> Wrist(int seconds, int rateHz) {
    WaveSettings settings;
    settings.real = WaveRealism::Typical();
    CPulseWave wave(settings);
    std::vector<int> samples(static_cast<size_t>(seconds * rateHz));
    for (int& s : samples) s = wave.Next(rateHz, kReferenceGain, 0, true);
    return samples;
}

void BM_LiveRateOneSample(benchmark::State& state) {
    const int rateHz = static_cast<int>(state.range(0));
    const std::vector<int> samples = Wrist(60, rateHz);
    CLiveRobustRate live(rateHz);
    size_t i = 0;
    long evaluations = 0;
    for (auto _ : state) {
        evaluations += live.Add(samples[i]);
        i = i + 1 == samples.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(evaluations);
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(evaluations) * rateHz /
                                                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LiveRateOneSample)->Arg(200)->Arg(500);

void BM_LiveRateEvaluateWindow(benchmark::State& state) {
    const std::vector<int> samples = Wrist(20, 200);
    CLiveRobustRate live(200);
    for (int s : samples) live.Add(s);
    for (auto _ : state) benchmark::DoNotOptimize(live.Rate());
}
BENCHMARK(BM_LiveRateEvaluateWindow);

}  // namespace
}  // namespace orv
