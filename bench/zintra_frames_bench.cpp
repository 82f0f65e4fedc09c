// Frames per second through the wireless demo's frame handler, with and without both logs
// writing to files in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "wireless/engine/frame_assembly.h"
#include "zintra/zintra_model.h"

namespace orv {
namespace {

// Windows that take the calls and drop them, as a queued-call poster would return at once.
class DiscardView : public IZintraView {
  public:
    void InsertDeviceItem(const DeviceItem&) override {}
    // Taking the address keeps the call's work without the deprecated const-reference form.
    void UpdateDeviceItem(const DeviceItem& item) override { benchmark::DoNotOptimize(&item); }
    void DeleteDeviceItem(int) override {}
    void ShowDevice(int, const char*) override {}
    void ShowDetails(const DeviceDetails& f) override { benchmark::DoNotOptimize(&f); }
    void LogFailed(int, const Status&) override {}
};

class DiscardWave : public IWaveSink {
  public:
    void AddSamples(const WaveSample* v, int n) override { benchmark::DoNotOptimize(&v[n - 1]); }
    void Clear() override {}
    void SetSamples(const WaveSample*, int) override {}
};

class FixedPrompt : public IPrompts {
  public:
    explicit FixedPrompt(std::string path) : path_(std::move(path)) {}
    void MessageBox(const std::string&) override {}
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return path_; }

  private:
    std::string path_;
};

// 16 sensors taking turns, each frame with `samples` sample bytes.
std::vector<std::vector<std::uint8_t>> Frames(int samples) {
    std::mt19937 rng(3);
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 256; ++i) {
        std::vector<std::uint8_t> f = {0xF0, 0xC0, static_cast<std::uint8_t>(1 + i % 16), 3,
                                       80,   0,    static_cast<std::uint8_t>(samples)};
        for (int k = 0; k < samples; ++k) f.push_back(static_cast<std::uint8_t>(rng()));
        f.push_back(CheckSum(f.data(), static_cast<int>(f.size())));
        frames.push_back(std::move(f));
    }
    return frames;
}

// Args: sample bytes per frame, logs on (1) or off (0), software filter on (1) or off (0).
void BM_FrameHandler(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const bool logs = state.range(1) != 0;
    std::string pattern = (std::filesystem::temp_directory_path() / "zintra_bench_XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path dir = made;

    FakeClock clock(1000);
    ScopedClock scoped(clock);
    DiscardView view;
    DiscardWave wave;
    CZintraModel model(view, wave);
    model.SetWaveFilter([](int v) { return v * 3 / 2; });
    model.SetFilterOn(state.range(2) != 0);
    FixedPrompt dataPrompt((dir / "data.txt").string());
    FixedPrompt protoPrompt((dir / "pro.txt").string());
    if (logs) {
        model.ToggleLog(kDataLog, dataPrompt);
        model.ToggleLog(kProtocolLog, protoPrompt);
    }
    const auto frames = Frames(samples);
    size_t i = 0;
    for (auto _ : state) {
        const auto& f = frames[i++ % frames.size()];
        clock.Advance(1);
        model.OnFrameReceived(f.data(), static_cast<int>(f.size()));
        // The logs' writer threads write meanwhile; now and then they are let catch up, so the
        // figure is the handler's own and no log overflows its buffer.
        if (logs && i % 1024 == 0) {
            state.PauseTiming();
            model.WaitForLogs(-1);
            state.ResumeTiming();
        }
    }
    model.CloseLogs();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameHandler)
    ->ArgNames({"samples", "logs", "filter"})
    ->UseRealTime()
    ->Args({20, 0, 0})
    ->Args({20, 1, 0})
    ->Args({20, 1, 1})
    ->Args({80, 1, 1});

}  // namespace
}  // namespace orv
