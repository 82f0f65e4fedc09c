#pragma once
// A list of beat-to-beat intervals from a file, one interval in ms per line (the plain form HRV
// programs export), read as outside input: each line is checked, and a bad one is named by its
// number and shown quoted, with its unprintable bytes as \xNN.
#include <string>
#include <string_view>
#include <vector>

namespace orv {

constexpr double kMinRrMs = 200.0;   // 300 bpm
constexpr double kMaxRrMs = 6000.0;  // 10 bpm
constexpr size_t kMaxRrLine = 64;
constexpr size_t kMaxRrCount = 2000000;  // more than three weeks at 60 bpm

// One line without its line end: true with ms set for an interval, true with ms = 0 for a
// blank line, false with the reason otherwise. Plain logic.
bool ParseRrLine(std::string_view line, double& ms, std::string& why);

// The line as an error message shows it: quoted, unprintable bytes as \xNN, cut after 40 bytes.
std::string QuoteLine(std::string_view line);

// Reads the file; false with a message naming the file (and line) when it is not a regular file,
// cannot be read, has a bad line or too many, or holds no interval.
bool LoadRrList(const std::string& path, std::vector<double>& ms, std::string& error);

}  // namespace orv
