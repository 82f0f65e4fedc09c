// Throughput of the two byte-stream cores beside a plain memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pulse/link/sensor_decoder.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

// Measures how many bytes per second the sensor decoder and the frame assembler get through, with
// a memcpy as the yardstick. Each benchmark builds its input before the timed loop from a
// generator with a fixed seed, so repeated runs see the same bytes. The two cores get their stream
// in small chunks and are drained after each one, so unfinished data has to carry over to the next
// chunk.
constexpr size_t kStreamBytes = 1 << 20;

std::vector<std::uint8_t> PulseStream(bool wide) {
    std::vector<std::uint8_t> s(kStreamBytes);
    std::mt19937 rng(1);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const unsigned v = rng() % (wide ? 512 : 256);
        s[i] = static_cast<std::uint8_t>(v & 0xFF);
        // A wide sample is split low byte first: 300 becomes 0x2C, 0x01. In the narrow stream both
        // bytes are independent samples.
        s[i + 1] = static_cast<std::uint8_t>(wide ? v >> 8 : rng() % 256);
    }
    return s;
}

std::vector<std::uint8_t> FrameStream() {
    std::vector<std::uint8_t> s;
    std::mt19937 rng(2);
    while (s.size() < kStreamBytes) {
        if (rng() % 8 == 0) s.push_back(static_cast<std::uint8_t>(rng()));  // noise
        // Taken after the noise byte, so that the checksum covers the frame alone.
        const size_t start = s.size();
        // 0 to 80 payload bytes; with seven header bytes and the checksum a frame is 8 to 88 bytes
        // long.
        const int n = static_cast<int>(rng() % 81);
        s.insert(s.end(), {0xF0, 0xC0, static_cast<std::uint8_t>(rng()), 3, 90, 0,
                           static_cast<std::uint8_t>(n)});
        // Values stay below 200, so 0xF0, the first header byte, cannot turn up in the payload.
        for (int i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>(rng() % 200));
        s.push_back(CheckSum(s.data() + start, static_cast<int>(s.size() - start)));
    }
    return s;
}

void BM_Memcpy(benchmark::State& state) {
    const auto src = PulseStream(false);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void DecodeStream(benchmark::State& state, bool wide) {
    const auto stream = PulseStream(wide);
    CSensorDecoder d;
    d.is16Bit = wide;
    for (auto _ : state) {
        unsigned sum = 0;
        size_t done = 0;
        // PushBytes returns how many bytes it took; the others are offered again once the items
        // are drained.
        while (done < stream.size()) {
            // Chunks of at most the ring's free room, as the receive handler feeds them.
            done += static_cast<size_t>(
                d.PushBytes(stream.data() + done,
                            static_cast<int>(std::min<size_t>(stream.size() - done, 512))));
            for (SensorItem it = d.NextItem(); it.kind != SensorItem::Kind::None; it = d.NextItem())
                sum += it.sample;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_Decoder8Bit(benchmark::State& state) { DecodeStream(state, false); }
void BM_Decoder16Bit(benchmark::State& state) { DecodeStream(state, true); }

void BM_AssembleFrames(benchmark::State& state) {
    const auto stream = FrameStream();
    ByteRing ring(2048);
    for (auto _ : state) {
        size_t frames = 0;
        // An 88-byte frame spans at least three of these chunks, so the ring must keep partial
        // frames between calls.
        for (size_t done = 0; done < stream.size(); done += 36) {
            const int n = static_cast<int>(std::min<size_t>(36, stream.size() - done));
            ring.Append(stream.data() + done, n);
            AssembleFrames(ring, [&](const std::uint8_t*, int) { ++frames; });
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Decoder8Bit);
BENCHMARK(BM_Decoder16Bit);
BENCHMARK(BM_AssembleFrames);

}  // namespace
}  // namespace orv
