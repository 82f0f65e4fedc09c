#pragma once
// Where the pulse demo keeps its settings, and their sections and keys. Both files are
// kestrow.ini beside the program: the settings file and the program-named parameters file.
#include <string>

namespace orv {

inline constexpr const char* kSecCom = "Com";
inline constexpr const char* kKeyPort = "port";
inline constexpr const char* kKeyBaud = "baud";
inline constexpr const char* kSecDev = "dev";
inline constexpr const char* kKeyNum = "num";
inline constexpr const char* kSecParameters = "Parameters";
inline constexpr const char* kKeyMaxZoom = "MAX_ZOOM";
inline constexpr const char* kKeyMaxBase = "MAX_BASE";
inline constexpr const char* kKeyBaseAutoAdjust = "BASE_AUTOADJUST";

inline constexpr int kDefaultPortIndex = 2;  // COM3
inline constexpr int kDefaultBaudIndex = 0;  // 9600
inline constexpr int kDefaultDeviceKind = 0;  // wrist series
inline constexpr int kDefaultMaxGain = 10;
inline constexpr int kDefaultMaxBase = 0;
inline constexpr int kDefaultBaseAutoAdjust = 0;
// Gain and baseline travel to the sensor as one byte each, so their limits are 0..255.
inline constexpr int kLimitMax = 255;

// The caption of the program's message boxes: the program file's name, so that a renamed copy
// says its own name; "Kestrow" when the name cannot be had.
std::string MessageCaption();

struct KestrowPaths {
    std::string dir;         // the program's folder: filter library, debug file
    std::string iniPath;     // settings: sections "Com" and "dev"
    std::string paramsPath;  // parameters: section "Parameters"

    // Beside the running program: <dir>/kestrow.ini for both files.
    static KestrowPaths BesideProgram();
    // The same layout in another folder (tests).
    static KestrowPaths In(const std::string& dir);
};

}  // namespace orv
