// Cost of zintra-capture --hrv: one frame of 4 samples (a sensor at 200 samples/s) through a
// sensor's beat list with its figures refreshed as the capture does, per frame and so per sample
// (items); and the frames of 256 such sensors, the most a receiver relays, a second of them per
// iteration, with their beat files written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "tests/pulse/hrv/synthetic_pulse.h"
#include "tools/zintra_capture/capture_hrv.h"

namespace orv {
namespace {

// Ten minutes of a resting heart at 200 samples/s as bytes, drawn once.
const std::vector<std::uint8_t>& TenMinutes() {
    static const std::vector<std::uint8_t> bytes = [] {
        const test::SyntheticPulse wave = test::Draw(test::RestingBeats(600), 600);
        return std::vector<std::uint8_t>(wave.samples.begin(), wave.samples.end());
    }();
    return bytes;
}

void BM_SensorFrame(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = TenMinutes();
    CCaptureHrv hrv("");
    size_t at = 0;
    std::uint32_t ms = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hrv.Add(0x1A, bytes.data() + at, 4, ms += 20));
        at = at + 8 > bytes.size() ? 0 : at + 4;
    }
    benchmark::DoNotOptimize(hrv.Figures(0x1A));
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_SensorFrame);

void BM_AllSensorsOneSecond(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = TenMinutes();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench-capture-hrv";
    std::filesystem::create_directories(dir);
    CCaptureHrv hrv(dir.string());
    size_t at = 0;
    std::uint32_t ms = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 50; ++frame, ms += 20) {
            for (int addr = 0; addr < 256; ++addr)
                benchmark::DoNotOptimize(hrv.Add(addr, bytes.data() + at, 4, ms));
            at = at + 8 > bytes.size() ? 0 : at + 4;
        }
    }
    state.SetItemsProcessed(state.iterations() * 50 * 256 * 4);
    benchmark::DoNotOptimize(hrv.Close());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AllSensorsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
