// Cost of the beat list and heart-rate variability: one sample through CBeatList (beat
// detector, peak refinement, stretch watch, artefact rule), one 60-s and one 5-min window's
// figures, and a whole 24-hour recording at 200 samples/s (17,280,000 samples) through what
// kestrow-offline runs for --beats, --rr, --hrv and its summary, with its time and the process's
// peak memory before and after: the memory stays flat whatever the length.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ostream>
#include <streambuf>
#include <vector>

#include "pulse/hrv/beat_list.h"
#include "pulse/hrv/hrv_measures.h"
#include "tests/pulse/hrv/synthetic_pulse.h"
#include "tools/kestrow_offline/offline_hrv.h"

namespace orv {
namespace {

// Ten minutes of a resting heart at 200 samples/s, drawn once.
const test::SyntheticPulse& TenMinutes() {
    static const test::SyntheticPulse wave = test::Draw(test::RestingBeats(600), 600);
    return wave;
}

struct Discard : IBeatSink {
    long beats = 0;
    void OnBeat(const HrvBeat&) override { ++beats; }
};

void BM_BeatListOneSample(benchmark::State& state) {
    const std::vector<int>& samples = TenMinutes().samples;
    Discard sink;
    CBeatList list(200, 255, sink);
    size_t i = 0;
    for (auto _ : state) {
        list.Add(samples[i]);
        i = i + 1 == samples.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sink.beats);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BeatListOneSample);

void BM_WindowFigures(benchmark::State& state) {
    const double windowS = static_cast<double>(state.range(0));
    std::vector<HrvBeat> beats;
    struct Keep : IBeatSink {
        std::vector<HrvBeat>& into;
        explicit Keep(std::vector<HrvBeat>& v) : into(v) {}
        void OnBeat(const HrvBeat& b) override { into.push_back(b); }
    } keep(beats);
    CBeatList list(200, 255, keep);
    list.Add(TenMinutes().samples.data(), static_cast<int>(TenMinutes().samples.size()));
    list.Finish();
    for (auto _ : state)
        benchmark::DoNotOptimize(HrvOf(beats.data(), static_cast<int>(beats.size()), 0, windowS));
}
BENCHMARK(BM_WindowFigures)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

// An ostream that drops what it is given, as a file would take it.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

long PeakKib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_TwentyFourHours(benchmark::State& state) {
    const std::vector<int>& block = TenMinutes().samples;
    constexpr long kSamples = 24L * 3600 * 200;
    NullBuffer null;
    std::ostream out(&null);
    const long before = PeakKib();
    double seconds = 0;
    for (auto _ : state) {
        OfflineHrvOptions options;
        options.beats = options.windows = options.rr = &out;
        COfflineHrv hrv(options, 255);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < kSamples; ++i) hrv.Add(block[static_cast<size_t>(i) % block.size()]);
        const OfflineHrvResult r = hrv.Finish();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(r.whole.rmssdMs);
        state.counters["beats"] = r.beats;
    }
    state.counters["samples"] = kSamples;
    state.counters["run_s"] = seconds;
    state.counters["ns_per_sample"] = 1e9 * seconds / kSamples;
    state.counters["peak_rss_kib_before"] = static_cast<double>(before);
    state.counters["peak_rss_kib_after"] = static_cast<double>(PeakKib());
}
BENCHMARK(BM_TwentyFourHours)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv
