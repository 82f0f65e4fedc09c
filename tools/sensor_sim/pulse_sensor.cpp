/*
 * Plays the sensor's end of the link: bytes from the program go through the parser, each completed
 * command changes the gain, baseline, rate or sampling state and is answered at once, and samples
 * are then made with that state. Samples come from a replayed recording when one is loaded,
 * otherwise from the synthetic wave. Timing is the caller's: EmitSample does not look at the
 * sampling flag or wait for the rate.
 */
#include "tools/sensor_sim/pulse_sensor.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pulse/link/command_link.h"

namespace orv {
namespace {

constexpr std::uint8_t kSpace = 0x20;

bool TakesValue(std::uint8_t code) { return code == '4' || code == '5' || code == '7'; }
bool IsCommand(std::uint8_t code) { return (code >= '1' && code <= '5') || code == '7'; }

}  // namespace

// State is kept between calls, so a command may arrive split over several reads. Extra spaces are
// harmless: 0x20 0x20 '4' 0x05 yields {'4', 5}. An unknown code such as '6' drops back to Idle,
// and a new space is needed.
std::optional<PulseCommand> CPulseCommandParser::Feed(std::uint8_t b) {
    switch (state_) {
        case State::Idle:
            if (b == kSpace) state_ = State::Space;
            return std::nullopt;
        case State::Space:
            if (!IsCommand(b)) {
                state_ = b == kSpace ? State::Space : State::Idle;
                return std::nullopt;
            }
            if (TakesValue(b)) {
                code_ = b;
                state_ = State::Value;
                return std::nullopt;
            }
            state_ = State::Idle;
            return PulseCommand{b, 0};
        // Any byte is a value here, even 0x20, which would otherwise start a command.
        case State::Value:
            state_ = State::Idle;
            return PulseCommand{code_, b};
    }
    return std::nullopt;
}

// If the file cannot be opened, the samples loaded before remain; a readable file without samples
// clears them.
bool CSampleReplay::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    LoadText(ss.str());
    return !Empty();
}

void CSampleReplay::LoadText(const std::string& text) {
    samples_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        char* end = nullptr;
        // strtol stops at the first non-digit, so "512 \r" gives 512; a line with no leading
        // number leaves end at its start and is skipped.
        const long v = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str()) samples_.push_back(static_cast<int>(v));
    }
}

int CSampleReplay::Next() {
    if (samples_.empty()) return 0;
    const int v = samples_[next_];
    next_ = (next_ + 1) % samples_.size();
    return v;
}

// replay is not owned: it may be null, and otherwise must outlive the simulator.
CPulseSensorSim::CPulseSensorSim(const PulseSensorSettings& settings, CSampleReplay* replay)
    : settings_(settings),
      replay_(replay),
      wave_(settings.wave),
      sampling_(settings.samplingAtStart),
      rateHz_(settings.rateHz),
      gain_(settings.gain) {}

std::vector<PulseCommand> CPulseSensorSim::Receive(const std::uint8_t* data, size_t n,
                                                   std::vector<std::uint8_t>& out) {
    std::vector<PulseCommand> handled;
    for (size_t i = 0; i < n; ++i) {
        if (const auto cmd = parser_.Feed(data[i])) {
            Answer(*cmd, out);
            handled.push_back(*cmd);
        }
    }
    return handled;
}

void CPulseSensorSim::Answer(const PulseCommand& cmd, std::vector<std::uint8_t>& out) {
    out.push_back(kSpace);
    out.push_back(cmd.code);
    switch (cmd.code) {
        case '1':
            out.insert(out.end(), settings_.serial.begin(), settings_.serial.end());
            break;
        case '2':
            sampling_ = true;
            break;
        case '3':
            sampling_ = false;
            break;
        case '4':
            gain_ = cmd.value;
            break;
        case '5':
            // The byte is signed: 0xFF means -1.
            baseline_ = static_cast<std::int8_t>(cmd.value);
            break;
        case '7':
            // The value is an index into the rate table; one past its end is still answered but
            // leaves the rate alone.
            if (cmd.value < kSampleRatesHz.size()) rateHz_ = kSampleRatesHz[cmd.value];
            break;
        default:
            break;
    }
}

int CPulseSensorSim::EmitSample(std::vector<std::uint8_t>& out) {
    const bool wide = Is16Bit();
    int v = replay_ && !replay_->Empty() ? std::clamp(replay_->Next(), 0, wide ? 511 : 255)
                                         : wave_.Next(rateHz_, gain_, baseline_, wide);
    // Low byte first: 300 (0x12C) goes out as 0x2C, 0x01.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    if (wide) out.push_back(static_cast<std::uint8_t>(v >> 8));
    return v;
}

}  // namespace orv
