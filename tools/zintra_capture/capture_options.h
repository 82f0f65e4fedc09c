#pragma once
// Command line of zintra-capture. Plain logic, no I/O.
#include <string>
#include <vector>

#include "tools/zintra_capture/capture_mqtt.h"

namespace orv {

struct CaptureOptions {
    int com = 0;              // required unless --help, --version or --list
    int baud = 115200;        // the dialog's default; more than 1200, as the dialog asks
    std::string protocolLog;  // empty: no protocol log
    std::string dataLog;      // empty: no data log
    int address = 0;          // the sensor whose samples the data log gets; 0: the first heard
    std::string edfDir;       // empty: no EDF+ files; else one file per sensor in it
    bool hrv = false;         // each sensor's pulse rate, RMSSD and SDNN of the last minute
    std::string beatsDir;     // empty: no beat files; else one file per sensor in it
    CaptureMqttOptions mqtt;  // url empty: no broker
    double seconds = 0;       // 0: until Ctrl-C or SIGTERM
    int reportEveryS = 5;     // the per-sensor lines come this often
    bool help = false;
    bool version = false;
    bool list = false;
};

// Parses argv (without the program name); on a bad command line returns false with the
// reason in error.
bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options,
                         std::string& error);

// The text of --help.
std::string CaptureUsage();

}  // namespace orv
