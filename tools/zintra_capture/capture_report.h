#pragma once
// What zintra-capture prints about the sensors it hears: one line per sensor every few
// seconds, and the same lines under a summary at the end. Plain logic, any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tools/zintra_capture/sensor_hrv.h"

namespace orv {

// The frames of one sensor since the capture began.
struct SensorCount {
    std::uint64_t frames = 0;
    Tick first = 0;
    Tick last = 0;

    void Add(Tick now) {
        if (frames == 0) first = now;
        last = now;
        ++frames;
    }
    // Mean time between its frames in milliseconds; 0 before the second frame.
    double MeanIntervalMs() const {
        return frames < 2 ? 0.0
                          : static_cast<double>(last - first) / static_cast<double>(frames - 1);
    }
};

struct SensorReport {
    int addr = 0;
    std::uint64_t frames = 0;
    int battery = 0;
    double meanIntervalMs = 0;  // 0: fewer than two frames yet
    bool silent = false;        // unheard for longer than the strip's silence limit
    bool dataLogged = false;    // the sensor the data log follows
    bool hrvShown = false;      // --hrv: the figures below are shown, "--" when not trusted
    SensorHrvFigures hrv{};
};

// "  1A  frames    251  battery  85%  interval  20.0 ms", with "  silent" and "  data log"
// after it when they apply, and with --hrv "  pulse  72.0 bpm  RMSSD  41.2 ms  SDNN  55.0 ms"
// (each "--" until the sensor's last minute is a trusted pulse wave).
std::string FormatSensorLine(const SensorReport& s);

// The lines printed every few seconds: "[   5 s] 3 sensors, 652 frames" and one per sensor.
std::string FormatProgress(double elapsedS, const std::vector<SensorReport>& sensors);

// The lines printed every few seconds whatever the number of sensors: up to kFullTable sensors
// the full table (FormatProgress); beyond, one summary line with the frame rate since the last
// report and the silent count, then only what changed since it, addresses in order, a dozen to
// a line: the sensors first heard, those fallen silent, those heard again and new battery
// levels. A steady capture of every address prints one line a report. One thread.
class CProgressReport {
  public:
    static constexpr size_t kFullTable = 16;

    std::string Format(double elapsedS, const std::vector<SensorReport>& sensors);

  private:
    struct Seen {
        bool known = false;
        bool silent = false;
        int battery = 0;
    };
    Seen seen_[256];
    std::uint64_t lastFrames_ = 0;
    double lastS_ = 0;
};

// The summary at the end: how the capture ended, the totals, bytes the link had to drop when
// any, and the sensor lines (by address beyond CProgressReport::kFullTable sensors).
std::string FormatSummary(const std::string& how, double elapsedS,
                          const std::vector<SensorReport>& sensors, std::uint64_t droppedBytes);

// The events the dialog tells in its message boxes, as the tool tells them on a terminal.
enum class CaptureMessage { OpenFailed, PortLost, DataLogFailed, ProtocolLogFailed, NoReceiver };

// The tool's words for an event, in one language; the one place a translation picks its text.
const char* CaptureText(CaptureMessage message);

}  // namespace orv
