/*
 * Turns a text file into a vector of intervals, giving up at the first line it cannot accept.
 * LoadRrList opens the file, ReadLine hands it one bounded line at a time, and ParseRrLine sorts
 * that line into interval, blank or error. The caller's error string is also the loop's stop flag
 * and the final result, so it has to be empty on entry. After a failure ms may still hold the
 * intervals read before the bad line.
 */
#include "tools/sensor_sim/rr_list.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace orv {
namespace {

constexpr size_t kShownBytes = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Digits with at most one decimal point and no sign or exponent: what an interval list holds.
bool IsPlainNumber(std::string_view s) {
    int digits = 0, points = 0;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

// Reads one line into line (without its '\n'); false at the end of the file. A line longer than
// kMaxRrLine stops being read there, and tooLong is set.
bool ReadLine(std::FILE* f, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c = 0;
    while ((c = std::getc(f)) != EOF && c != '\n') {
        // The test comes before the push, so 64 bytes still pass and the 65th sets tooLong. A '\r'
        // counts as one of them.
        if (line.size() == kMaxRrLine) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without '\n' still counts, while a final '\n' adds no empty line after it.
    return c == '\n' || !line.empty();
}

}  // namespace

std::string QuoteLine(std::string_view line) {
    std::string out = "\"";
    for (size_t i = 0; i < line.size() && i < kShownBytes; ++i) {
        // Unsigned, or a byte such as 0xE9 could turn negative and print as \xffffffe9.
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (line.size() > kShownBytes) out += "...";
    return out + "\"";
}

bool ParseRrLine(std::string_view line, double& ms, std::string& why) {
    const std::string_view text = Trimmed(line);
    ms = 0;
    if (text.empty()) return true;
    if (!IsPlainNumber(text)) {
        why = "not an interval: " + QuoteLine(line) + " (a line holds one interval in ms)";
        return false;
    }
    // IsPlainNumber has already ruled out other forms strtod takes, such as 1e3, 0x10 or nan. The
    // copy supplies the terminating zero a string_view may lack.
    ms = std::strtod(std::string(text).c_str(), nullptr);
    if (ms < kMinRrMs || ms > kMaxRrMs) {
        why = "interval out of range: " + QuoteLine(line) + " (intervals are 200 to 6000 ms)";
        return false;
    }
    return true;
}

bool LoadRrList(const std::string& path, std::vector<double>& ms, std::string& error) {
    ms.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A path that does not exist passes here, so that fopen fails and errno gives the reason.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + " is not a regular file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line, why;
    bool tooLong = false;
    for (long number = 1; error.empty() && ReadLine(f, line, tooLong); ++number) {
        double v = 0;
        const std::string at = path + ":" + std::to_string(number) + ": ";
        if (tooLong)
            error = at + "line longer than 64 bytes: " + QuoteLine(line);
        else if (!ParseRrLine(line, v, why))
            error = at + why;
        else if (v > 0 && ms.size() == kMaxRrCount)
            error = at + "more than 2000000 intervals";
        else if (v > 0)
            ms.push_back(v);
    }
    // getc returns EOF for a read error too, so without this test a half-read file would pass as a
    // complete one.
    if (error.empty() && std::ferror(f)) error = "cannot read " + path;
    std::fclose(f);
    if (error.empty() && ms.empty()) error = path + " holds no interval";
    return error.empty();
}

}  // namespace orv
