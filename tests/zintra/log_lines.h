#pragma once
// Readers of the zintra logs and the simulator's frame log, for end-to-end tests of the dialog
// and of zintra-capture. No Qt.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test {

// The lines of a text file, without their "\r\n".
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Where run stands as consecutive lines of log; -1 when it does not. Every place where its
// first line occurs is tried, since a sensor may send the same frame twice.
inline long FindRun(const std::vector<std::string>& run, const std::vector<std::string>& log) {
    if (run.empty() || run.size() > log.size()) return -1;
    for (size_t at = 0; at + run.size() <= log.size(); ++at) {
        if (log[at] == run.front() && std::equal(run.begin(), run.end(), log.begin() + at))
            return static_cast<long>(at);
    }
    return -1;
}

// A protocol log line as bytes.
inline std::vector<std::uint8_t> HexBytes(const std::string& line) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(line);
    unsigned b = 0;
    while (in >> std::hex >> b) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

// The data log line that a protocol log line's samples make ("16,32"), and the frame's address.
inline std::string SampleLine(const std::vector<std::uint8_t>& frame) {
    std::string line;
    for (int i = 0; i < frame[6]; ++i) {
        if (i > 0) line += ',';
        line += std::to_string(frame[7 + i]);
    }
    return line;
}

}  // namespace orv::test
