/*
 * Simulates several wireless pulse sensors sharing one byte stream. A heap of sensor indices picks
 * the frame due earliest; its sensor's wave supplies the samples, which are framed, optionally
 * preceded by noise or given a wrong checksum, and the sensor is queued again one period later.
 * Callers ask NextDueUs for the time and then call Next, which sends the earliest frame without
 * checking that it is due.
 */
#include "tools/sensor_sim/receiver.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::uint8_t kSync0 = 0xF0;
constexpr std::uint8_t kSync1 = 0xC0;
constexpr int kMaxSamples = 80;
constexpr int kMaxJunk = 6;

// Adding the address to the seed gives sensors with different addresses their own noise and beats,
// repeatable from run to run.
WaveSettings SensorWave(const SensorConfig& c, const ReceiverSettings& settings) {
    WaveSettings w;
    w.seed = settings.seed + c.addr;
    w.beats = settings.beats;
    w.spikesPerMinute = 0;
    w.noise = c.noise;
    return w;
}

}  // namespace

std::vector<std::uint8_t> BuildSensorFrame(const SensorConfig& sensor, std::uint8_t counter,
                                           const std::uint8_t* samples, int n) {
    n = std::clamp(n, 0, kMaxSamples);
    // Seven header bytes, n samples and one checksum make n + 8; the last place is dropped again
    // below so that the sum covers only the bytes before it.
    std::vector<std::uint8_t> f(static_cast<size_t>(n) + 8);
    const std::uint8_t header[] = {kSync0,
                                   kSync1,
                                   sensor.addr,
                                   sensor.gain,
                                   sensor.battery,
                                   counter,
                                   static_cast<std::uint8_t>(n)};
    std::copy(std::begin(header), std::end(header), f.begin());
    std::copy(samples, samples + n, f.begin() + 7);
    f.pop_back();
    std::uint8_t sum = 0;
    for (std::uint8_t b : f) sum = static_cast<std::uint8_t>(sum + b);
    f.push_back(sum);
    return f;
}

CReceiverSim::CReceiverSim(std::vector<SensorConfig> sensors, const ReceiverSettings& settings)
    : settings_(settings), rng_(settings.seed) {
    std::int64_t offset = 0;
    sensors_.reserve(sensors.size());
    for (const SensorConfig& c : sensors) {
        // Sensors start a millisecond apart, as independent radios would.
        sensors_.push_back({c, offset, 0, 0, CPulseWave(SensorWave(c, settings))});
        due_.push_back(due_.size());
        offset += 1000;
    }
    // Later as the comparison turns the standard max-heap round, so the earliest due time is at
    // the front.
    std::make_heap(due_.begin(), due_.end(), [this](size_t a, size_t b) { return Later(a, b); });
    DropSilent();
}

bool CReceiverSim::Silent(const Sensor& s, std::int64_t atUs) const {
    return s.config.silentAfterMs >= 0 && atUs >= std::int64_t{s.config.silentAfterMs} * 1000;
}

void CReceiverSim::DropSilent() {
    // A sensor's due time only grows, so one silent at its due time stays silent.
    while (!due_.empty() && Silent(sensors_[due_.front()], sensors_[due_.front()].dueUs)) {
        std::pop_heap(due_.begin(), due_.end(), [this](size_t a, size_t b) { return Later(a, b); });
        due_.pop_back();
    }
}

std::int64_t CReceiverSim::NextDueUs() const {
    return due_.empty() ? kNever : sensors_[due_.front()].dueUs;
}

CReceiverSim::Output CReceiverSim::Next(std::int64_t nowUs) {
    Output out;
    // With no sensor left the output has no bytes, though intact stays true.
    if (due_.empty()) return out;
    const auto later = [this](size_t a, size_t b) { return Later(a, b); };
    // The index moves to the back, outside the heap, so dueUs can change below without breaking
    // the heap order until push_heap takes it in again.
    std::pop_heap(due_.begin(), due_.end(), later);
    Sensor& s = sensors_[due_.back()];
    const int n = std::clamp(s.config.samples, 0, kMaxSamples);
    // 4 samples every 20 ms give 200 Hz; the floor of 1 keeps the wave's divisions by the rate
    // valid.
    const int rateHz = std::max(1, n * 1000 / std::max(1, s.config.periodMs));
    std::uint8_t samples[kMaxSamples];
    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<std::uint8_t>(s.wave.Next(rateHz, s.config.gain, 0, false));

    ++framesSent_;
    if (settings_.junkEvery > 0 && framesSent_ % settings_.junkEvery == 0) {
        // Noise never holds the first sync byte, so it cannot swallow the frame behind it.
        std::uniform_int_distribution<int> count(1, kMaxJunk), byte(0, 0xEF);
        for (int i = count(rng_); i > 0; --i)
            out.bytes.push_back(static_cast<std::uint8_t>(byte(rng_)));
    }
    out.frameOffset = out.bytes.size();
    out.addr = s.config.addr;
    const std::vector<std::uint8_t> frame = BuildSensorFrame(s.config, s.counter++, samples, n);
    out.bytes.insert(out.bytes.end(), frame.begin(), frame.end());
    ++s.framesSent;
    const bool streamCorrupts =
        settings_.corruptEvery > 0 && framesSent_ % settings_.corruptEvery == 0;
    if (streamCorrupts ||
        (s.config.corruptEvery > 0 && s.framesSent % s.config.corruptEvery == 0)) {
        // Flipping fixed bits always changes the sum, and doing it once when both settings
        // coincide keeps the second from undoing the first.
        out.bytes.back() ^= 0x5A;
        out.intact = false;
    }

    const std::int64_t period = std::int64_t{std::max(1, s.config.periodMs)} * 1000;
    s.dueUs += period;
    // With a 20 ms period, a frame due at 100 ms but sent at 150 ms moves on to 120, still over a
    // period late, so the next is due at 150.
    if (s.dueUs + period < nowUs) s.dueUs = nowUs;
    std::push_heap(due_.begin(), due_.end(), later);
    DropSilent();
    return out;
}

}  // namespace orv
