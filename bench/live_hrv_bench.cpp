// Cost of live heart-rate variability in kestrow: one sample through CLiveHrv (beat list,
// verdicts, and the last minute's figures taken at each judged beat or second), and one sample
// through the whole receive path (decoder, pipeline, robust estimate, analysis) with the choice
// off and on; the difference is what the menu item costs. At 200 samples/s the dialog's thread
// spends 200 x the figure a second on it.
#include <benchmark/benchmark.h>

#include <vector>

#include "kestrow/live_hrv.h"
#include "tests/kestrow/live_path.h"
#include "tests/pulse/hrv/synthetic_pulse.h"

namespace orv {
namespace {

// Ten minutes of a resting heart at 200 samples/s, drawn once.
const std::vector<int>& TenMinutes() {
    static const std::vector<int> samples = test::Draw(test::RestingBeats(600), 600).samples;
    return samples;
}

void BM_LiveHrvOneSample(benchmark::State& state) {
    const std::vector<int>& samples = TenMinutes();
    CLiveHrv hrv;
    hrv.Restart(200, 255);
    hrv.SetOn(true);
    size_t i = 0;
    long changes = 0;
    for (auto _ : state) {
        changes += hrv.Add(samples[i]);
        i = i + 1 == samples.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(changes);
    state.counters["text changes/s"] = benchmark::Counter(static_cast<double>(changes) * 200 /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LiveHrvOneSample);

// range(0): the HRV choice off (0) or on (1).
void BM_ReceivePathOneSample(benchmark::State& state) {
    const std::vector<int>& samples = TenMinutes();
    test::LivePath live(false);
    live.choice.SetRobust(true);
    live.pipe.UseHrv(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        live.Sample(samples[i]);
        i = i + 1 == samples.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(live.hrv);
}
BENCHMARK(BM_ReceivePathOneSample)->Arg(0)->Arg(1);

}  // namespace
}  // namespace orv
