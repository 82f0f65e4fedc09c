#pragma once
// Command line of sensor-sim. Plain logic, no I/O.
#include <string>
#include <vector>

#include "tools/sensor_sim/pulse_sensor.h"
#include "tools/sensor_sim/receiver.h"

namespace orv {

struct SimOptions {
    enum class Mode { Pulse, Wireless };
    Mode mode = Mode::Pulse;
    int com = 0;             // 0: COM3 for pulse, COM4 for wireless
    unsigned baud = 115200;  // the line rate the bytes are paced at; 0: no line limit
    double durationS = 0;    // 0: until Ctrl-C or SIGTERM
    bool verbose = false;
    bool help = false;

    PulseSensorSettings pulse;
    std::string replayFile;
    std::string sampleLog;
    std::string writeFile;  // pulse mode: write a recording there instead of opening a port
    std::string beatsOut;   // the true beats, as CSV; wireless mode: a folder, a file per sensor
    std::string rrFile;     // pulse mode: the intervals to play; the caller loads it
    double hrvSdnnMs = -1;  // below 0: not given
    double hrvRmssdMs = -1;

    // Each --sensor, then (after parsing) the --sensors range with --each, by address.
    std::vector<SensorConfig> sensors;
    ReceiverSettings receiver;
    std::string frameLog;
    // Marks a sample now and then (the first sensor's, in wireless mode) and logs when each
    // marked sample was written, for the byte-to-screen delay probe.
    std::string marksLog;

    int ComNumber() const { return com > 0 ? com : (mode == Mode::Pulse ? 3 : 4); }
};

// Parses argv; on a bad command line returns false with the reason in error.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// The text of --help.
std::string SimUsage();

}  // namespace orv
