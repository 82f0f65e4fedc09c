#pragma once
// The pulse sensor's side of its serial protocol. The sensor answers each command with a space
// and the command's code byte (the serial-number command also with four serial bytes), and
// while sampling sends one byte per sample (8-bit sensors) or two, low byte first (16-bit
// sensors: the fourth serial byte is 0x20 or more).
// Plain logic, no I/O; one thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sensor_sim/pulse_wave.h"

namespace orv {

// A complete command: a code '1'..'7' and, for '4', '5' and '7', its value byte.
struct PulseCommand {
    std::uint8_t code = 0;
    std::uint8_t value = 0;
};

// Cuts commands out of the bytes the program sends; anything else is skipped.
class CPulseCommandParser {
  public:
    std::optional<PulseCommand> Feed(std::uint8_t b);

  private:
    enum class State { Idle, Space, Value };
    State state_ = State::Idle;
    std::uint8_t code_ = 0;
};

// Samples replayed from a record file (one integer per line), looping.
class CSampleReplay {
  public:
    // Reads the file; false when it cannot be read or holds no sample.
    bool Load(const std::string& path);
    void LoadText(const std::string& text);
    bool Empty() const { return samples_.empty(); }
    int Next();

  private:
    std::vector<int> samples_;
    size_t next_ = 0;
};

struct PulseSensorSettings {
    std::array<std::uint8_t, 4> serial{0x78, 0x56, 0x34, 0x12};  // in wire order
    int gain = kReferenceGain;
    int rateHz = 200;              // samples per second at power-up: 200, 250, 400 or 500
    bool samplingAtStart = false;  // sends samples before any start command
    WaveSettings wave;
};

class CPulseSensorSim {
  public:
    explicit CPulseSensorSim(const PulseSensorSettings& settings, CSampleReplay* replay = nullptr);

    // Takes bytes from the program, appends the replies to out and returns the commands handled.
    std::vector<PulseCommand> Receive(const std::uint8_t* data, size_t n,
                                      std::vector<std::uint8_t>& out);
    // Appends the next sample's bytes to out and returns its value.
    int EmitSample(std::vector<std::uint8_t>& out);
    // The true beats and stretches the samples sent so far have reached (timed beats only).
    void TakeTruth(std::vector<TruthRow>& out) { wave_.TakeTruth(out); }

    bool Sampling() const { return sampling_; }
    bool Is16Bit() const { return settings_.serial[3] >= 0x20; }
    int RateHz() const { return rateHz_; }
    int Gain() const { return gain_; }
    int Baseline() const { return baseline_; }

  private:
    void Answer(const PulseCommand& cmd, std::vector<std::uint8_t>& out);

    PulseSensorSettings settings_;
    CSampleReplay* replay_;
    CPulseWave wave_;
    CPulseCommandParser parser_;
    bool sampling_;
    int rateHz_;
    int gain_;
    int baseline_ = 0;
};

}  // namespace orv
