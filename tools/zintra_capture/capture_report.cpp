/*
 * Turns sensor figures into the text the tool prints, without printing anything itself.
 * FormatSensorLine makes the line of one sensor, and both the full table and the final summary are
 * built from it. CProgressReport chooses between that table and a short report of changes, and for
 * this it remembers each address's last state and the last frame total from one call to the next.
 * One object must therefore serve a whole capture, with elapsed times and totals that do not go
 * backwards.
 */
#include "tools/zintra_capture/capture_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/texts.h"
#include "zintra/zintra_messages.h"

namespace orv {
namespace {

std::uint64_t TotalFrames(const std::vector<SensorReport>& sensors) {
    std::uint64_t total = 0;
    for (const SensorReport& s : sensors) total += s.frames;
    return total;
}

std::string SensorLines(const std::vector<SensorReport>& sensors) {
    std::string out;
    for (const SensorReport& s : sensors) out += FormatSensorLine(s);
    return out;
}

// Zero takes the plural too: "0 sensors", "1 sensor".
const char* Plural(std::size_t n) { return n == 1 ? "" : "s"; }

}  // namespace

std::string FormatSensorLine(const SensorReport& s) {
    // Nine characters, as many as "%6.1f ms" gives for usual values, so the columns stay in line
    // when the first interval appears. The dashes in the pulse figures below are padded for the
    // same reason.
    char interval[32] = "    -- ms";
    if (s.meanIntervalMs > 0)
        std::snprintf(interval, sizeof interval, "%6.1f ms", s.meanIntervalMs);
    char hrv[96] = "";
    if (s.hrvShown && s.hrv.trusted)
        std::snprintf(hrv, sizeof hrv, "  pulse %5.1f bpm  RMSSD %5.1f ms  SDNN %5.1f ms",
                      s.hrv.rateBpm, s.hrv.rmssdMs, s.hrv.sdnnMs);
    else if (s.hrvShown)
        std::snprintf(hrv, sizeof hrv, "  pulse    -- bpm  RMSSD    -- ms  SDNN    -- ms");
    // Large enough for the widest case: with interval and hrv filled to their limits, a 20-digit
    // frame count and both marks, the line has 217 characters.
    char line[256];
    std::snprintf(line, sizeof line, "  %02X  frames %8llu  battery %3d%%  interval %s%s%s%s\n",
                  s.addr, static_cast<unsigned long long>(s.frames), s.battery, interval, hrv,
                  s.silent ? "  silent" : "", s.dataLogged ? "  data log" : "");
    return line;
}

std::string FormatProgress(double elapsedS, const std::vector<SensorReport>& sensors) {
    char head[96];
    std::snprintf(head, sizeof head, "[%5.0f s] %zu sensor%s, %llu frames\n", elapsedS,
                  sensors.size(), Plural(sensors.size()),
                  static_cast<unsigned long long>(TotalFrames(sensors)));
    return head + SensorLines(sensors);
}

namespace {

// "  new      00 01 02 ..." a dozen to a line; nothing for no item.
std::string ItemLines(const char* label, const std::vector<std::string>& items) {
    // For 14 items the label and twelve items fill the first line; item 12 then starts a second
    // one, with blanks in place of the label so that the columns match.
    constexpr size_t kPerLine = 12;
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % kPerLine == 0) {
            char head[24];
            std::snprintf(head, sizeof head, "%s  %-8s", i ? "\n" : "", i ? "" : label);
            out += head;
        }
        out += " " + items[i];
    }
    // The closing newline comes only with items, so an empty group adds no blank line to the
    // report.
    return items.empty() ? out : out + "\n";
}

}  // namespace

std::string CProgressReport::Format(double elapsedS, const std::vector<SensorReport>& sensors) {
    const std::uint64_t total = TotalFrames(sensors);
    // The rate covers the time since the previous report: 4000 frames at 5 s and 8100 at 10 s give
    // 4100 / 5 = 820 frames/s. The first report counts from the start of the capture, and two
    // reports at the same instant give 0 instead of a division by zero.
    const double rate =
        elapsedS > lastS_ ? static_cast<double>(total - lastFrames_) / (elapsedS - lastS_) : 0.0;
    lastFrames_ = total;
    lastS_ = elapsedS;
    // One slot per address puts the lists below in address order without a sort. The pointers lead
    // into sensors and are used only during this call.
    std::vector<const SensorReport*> byAddr(256, nullptr);
    size_t silent = 0;
    for (const SensorReport& s : sensors) {
        byAddr[static_cast<size_t>(s.addr & 0xFF)] = &s;
        silent += s.silent ? 1 : 0;
    }
    std::vector<std::string> added, quiet, back, battery;
    for (size_t addr = 0; addr < byAddr.size(); ++addr) {
        const SensorReport* s = byAddr[addr];
        if (s == nullptr) continue;
        Seen& was = seen_[addr];
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X", s->addr);
        // A sensor heard for the first time is listed as new only, even if it is already silent;
        // the silent count in the head line still includes it.
        if (!was.known)
            added.push_back(hex);
        else if (s->silent != was.silent)
            (s->silent ? quiet : back).push_back(hex);
        // A first battery level is not a change, so it is not listed. hex can be reused because
        // push_back has already copied the address into a string.
        if (was.known && s->battery != was.battery) {
            std::snprintf(hex, sizeof hex, "%02X:%d%%", s->addr, s->battery);
            battery.push_back(hex);
        }
        was = {true, s->silent, s->battery};
    }
    // Comes after the loop on purpose: seen_ is kept up to date while the full table is printed
    // too. When a 17th sensor joins 16 known ones, only that one is listed as new.
    if (sensors.size() <= kFullTable) return FormatProgress(elapsedS, sensors);
    char head[128];
    std::snprintf(head, sizeof head,
                  "[%5.0f s] %zu sensors, %llu frames, %.0f frames/s, %zu silent\n", elapsedS,
                  sensors.size(), static_cast<unsigned long long>(total), rate, silent);
    return head + ItemLines("new", added) + ItemLines("silent", quiet) + ItemLines("back", back) +
           ItemLines("battery", battery);
}

std::string FormatSummary(const std::string& how, double elapsedS,
                          const std::vector<SensorReport>& sensors, std::uint64_t droppedBytes) {
    char head[160];
    std::snprintf(head, sizeof head, "%s after %.1f s: %zu sensor%s, %llu frames", how.c_str(),
                  elapsedS, sensors.size(), Plural(sensors.size()),
                  static_cast<unsigned long long>(TotalFrames(sensors)));
    std::string out = head;
    if (droppedBytes > 0) {
        // Frame handling fell a whole ring behind the line: the logs have a gap there.
        char dropped[64];
        std::snprintf(dropped, sizeof dropped, ", %llu bytes dropped",
                      static_cast<unsigned long long>(droppedBytes));
        out += dropped;
    }
    // Many sensors are easier to look up by address than in the order they were heard.
    std::vector<SensorReport> lines = sensors;
    // Works on a copy, since the caller's list stays in the order heard, which is also how up to
    // 16 sensors are printed.
    if (lines.size() > CProgressReport::kFullTable)
        std::sort(lines.begin(), lines.end(),
                  [](const SensorReport& a, const SensorReport& b) { return a.addr < b.addr; });
    return out + "\n" + SensorLines(lines);
}

const char* CaptureText(CaptureMessage message) {
    // There is no default, so a compiler that checks switches over enums can point out a new
    // message without a text. The empty string at the end is for a value outside the enum.
    switch (message) {
        case CaptureMessage::OpenFailed:
            return Tr(kZintraOpenFailed);
        case CaptureMessage::PortLost:
            return Tr(kZintraPortLost);
        case CaptureMessage::DataLogFailed:
            return Tr(kZintraDataLogFailed);
        case CaptureMessage::ProtocolLogFailed:
            return Tr(kZintraProtocolLogFailed);
        case CaptureMessage::NoReceiver:
            return "no receiver found: no USB serial adapter and no simulator port "
                   "(plug the receiver in, or start sensor-sim wireless)";
    }
    return "";
}

}  // namespace orv
