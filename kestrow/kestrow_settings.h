#pragma once
// Where the pulse demo keeps its settings, and their sections and keys. Both files are
// kestrow.ini (the settings file and the program-named parameters file), beside the program in
// the build tree and in the user's settings folder when installed (platform/app_dirs.h).
#include <string>
#include <string_view>

#include "pulse/analysis/gain_rules.h"

namespace orv {

struct AppDirs;

inline constexpr const char* kSecCom = "Com";
inline constexpr const char* kKeyPort = "port";
inline constexpr const char* kKeyBaud = "baud";
inline constexpr const char* kSecDev = "dev";
inline constexpr const char* kKeyNum = "num";
// The pulse rate the PR text shows: 1 the robust estimate, 0 (and anything else) the dialog's own.
inline constexpr const char* kSecDisplay = "Display";
inline constexpr const char* kKeyRobustRate = "robust_rate";
// The wave view shows live heart-rate variability: 1 yes, 0 (and anything else) no.
inline constexpr const char* kKeyHrv = "hrv";
inline constexpr const char* kSecParameters = "Parameters";
inline constexpr const char* kKeyMaxZoom = "MAX_ZOOM";
inline constexpr const char* kKeyMaxBase = "MAX_BASE";
inline constexpr const char* kKeyBaseAutoAdjust = "BASE_AUTOADJUST";

inline constexpr int kDefaultPortIndex = 2;   // COM3
inline constexpr int kDefaultBaudIndex = 0;   // 9600
inline constexpr int kDefaultDeviceKind = 0;  // wrist series
inline constexpr int kDefaultRobustRate = 0;
inline constexpr int kDefaultHrv = 0;
inline constexpr int kDefaultMaxBase = 0;
inline constexpr int kDefaultBaseAutoAdjust = 0;
// Gain and baseline travel to the sensor as one byte each, so their limits are 0..255.
inline constexpr int kLimitMax = 255;

// The caption of the program's message boxes: the program file's name, so that a renamed copy
// says its own name; "Kestrow" when the name cannot be had.
std::string MessageCaption();

struct KestrowPaths {
    std::string dir;         // the filter library's folder
    std::string iniPath;     // settings: sections "Com", "dev" and "Display"
    std::string paramsPath;  // parameters: section "Parameters"
    std::string debugPath;   // the debug file KestrowDlg.txt; empty: none

    // The running program's places: in the build tree <dir>/kestrow.ini for the settings,
    // <program path>.ini for the parameters and <dir>/KestrowDlg.txt; installed, the same names
    // in the user's settings and state folders and the filter from the package's private folder.
    static KestrowPaths ForRunningProgram();
    // The same from given folders and program name, without I/O.
    static KestrowPaths For(const AppDirs& dirs, std::string_view programName);
    // Everything in one folder (tests).
    static KestrowPaths In(const std::string& dir);
};

}  // namespace orv
