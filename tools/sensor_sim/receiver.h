#pragma once
// The wireless receiver's stream: frames F0 C0, address, gain, battery, a frame counter, the
// sample count n, n sample bytes and the 8-bit sum of all bytes before it. Each sensor sends on
// its own period; options add noise bytes between frames, spoiled checksums and sensors that
// fall silent. The sensors wait their turn in a heap by due time, so every address can talk at
// once at the cost of a few steps a frame. Plain logic, no I/O; one thread. Times are
// microseconds from the start.
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tools/sensor_sim/pulse_wave.h"

namespace orv {

struct SensorConfig {
    std::uint8_t addr = 1;
    std::uint8_t battery = 90;
    std::uint8_t gain = 3;
    int periodMs = 20;
    int samples = 4;         // sample bytes per frame, 0..80
    int silentAfterMs = -1;  // stops sending after this long; -1 never
    double noise = 1.0;      // the wave's noise, standard deviation in 8-bit units
    int corruptEvery = 0;    // a wrong checksum in every k-th frame of this sensor; 0 none
};

struct ReceiverSettings {
    int junkEvery = 0;     // noise bytes before every k-th frame; 0 none
    int corruptEvery = 0;  // a wrong checksum in every k-th frame; 0 none
    std::uint32_t seed = 1;
    BeatSettings beats;  // active: every sensor's wave beats at known times, its own
};

// One frame of a sensor, its checksum intact.
std::vector<std::uint8_t> BuildSensorFrame(const SensorConfig& sensor, std::uint8_t counter,
                                           const std::uint8_t* samples, int n);

class CReceiverSim {
  public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

    struct Output {
        std::vector<std::uint8_t> bytes;  // noise bytes, if any, then the frame
        size_t frameOffset = 0;
        bool intact = true;
        std::uint8_t addr = 0;
    };

    CReceiverSim(std::vector<SensorConfig> sensors, const ReceiverSettings& settings);

    // When the next frame is due; kNever when every sensor has fallen silent.
    std::int64_t NextDueUs() const;
    // The frame due next. A sensor that fell a whole period behind (a saturated line) skips the
    // frames it missed rather than sending a backlog.
    Output Next(std::int64_t nowUs);
    // Timed beats: appends the true beats the samples of sensor i (in the order given) have
    // reached to out, and forgets them.
    void TakeTruth(size_t i, std::vector<TruthRow>& out) { sensors_[i].wave.TakeTruth(out); }

  private:
    struct Sensor {
        SensorConfig config;
        std::int64_t dueUs = 0;
        std::uint8_t counter = 0;
        long framesSent = 0;
        CPulseWave wave;
    };
    bool Silent(const Sensor& s, std::int64_t atUs) const;
    // Drops the sensors at the heap's top that have fallen silent for good.
    void DropSilent();
    // Heap order: due time, then the order given, as the sensors take turns on the air.
    bool Later(size_t a, size_t b) const {
        return sensors_[a].dueUs != sensors_[b].dueUs ? sensors_[a].dueUs > sensors_[b].dueUs
                                                      : a > b;
    }

    std::vector<Sensor> sensors_;
    std::vector<size_t> due_;  // a heap of indices into sensors_, the earliest due on top
    ReceiverSettings settings_;
    std::mt19937 rng_;
    long framesSent_ = 0;
};

}  // namespace orv
