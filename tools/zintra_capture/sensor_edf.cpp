/*
 * Writes each wireless sensor's frames to EDF+ files, with one Sensor entry per address. Add
 * collects frames in the learning list while recordUs is 0; once StartFile has fixed recordUs, it
 * passes them to WriteHeld. StartFile writes the collected frames through WriteHeld too, so both
 * kinds follow one time line. Finish closes the file and puts the entry back to learning, for a
 * break seen by Add as for CloseAll.
 */
#include "tools/zintra_capture/sensor_edf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orv {
namespace {

constexpr int kDefaultUs = 20000;  // one frame, nothing learnt: the sensors' usual interval
// From 25 ms up, 2 % is at least half a millisecond, so every such interval is rounded. Below that
// it depends: 19.7 ms becomes 20, 20.45 ms stays.
constexpr double kSnapShare = 0.02;

std::string FileName(const std::string& dir, int addr, std::time_t start) {
    std::tm t{};
    localtime_r(&start, &t);
    char stem[64];
    std::snprintf(stem, sizeof stem, "sensor-%02X-%04d%02d%02d-%02d%02d%02d", addr,
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    // A sensor back within the same second gets a number after its name (its first file may
    // still be a spool).
    std::string path = dir + "/" + stem + ".edf";
    const auto taken = [](const std::string& p) {
        return std::filesystem::exists(p) || std::filesystem::exists(CEdfFile::SpoolPath(p));
    };
    for (int i = 2; taken(path); ++i) path = dir + "/" + stem + "-" + std::to_string(i) + ".edf";
    return path;
}

}  // namespace

// Divides the whole time span by the frames it stands for, so a lost frame does not lengthen the
// interval. Gaps of 20, 20, 41 and 19 ms have a median of 20; the 41 counts as floor(2.05 + 0.3) =
// 2 frames, giving 100 ms / 5 = 20 ms, returned as 20000.
int CSensorEdfFiles::LearnedUs(const Sensor& s) const {
    std::vector<double> gaps;
    for (size_t i = 1; i < s.learning.size(); ++i)
        gaps.push_back(static_cast<double>(s.learning[i].ms - s.learning[i - 1].ms));
    if (gaps.empty()) return kDefaultUs;
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = std::max(1.0, sorted[sorted.size() / 2]);
    // A gap stands for several frames only from 1.7 median intervals on: jitter makes many
    // gaps of one and a half.
    double frames = 0, span = 0;
    for (double g : gaps) {
        frames += std::max(1.0, std::floor(g / median + 0.3));
        span += g;
    }
    double ms = span / frames;
    // The sensors send every whole millisecond (zintra shows "20.0 ms"): an estimate that close
    // to one is taken as it, so that the file's rate is the sensor's own.
    if (std::abs(ms - std::round(ms)) <= kSnapShare * ms) ms = std::round(ms);
    // 10 µs steps, 1 ms .. 60 s as EDF allows.
    return std::clamp(static_cast<int>(std::lround(ms * 100.0)) * 10, 1000, 60000000);
}

int CSensorEdfFiles::LiveFiles() const {
    int live = 0;
    for (const auto& s : sensors_) live += s && s->edf.IsLive() ? 1 : 0;
    return live;
}

Status CSensorEdfFiles::StartFile(int addr, Sensor& s) {
    s.recordUs = LearnedUs(s);
    char label[17];
    std::snprintf(label, sizeof label, "Sensor %02X", addr);
    EdfHeader header;
    header.signals = {
        {label, "raw", "wireless pulse sensor, sensor units", s.count, 0, 255, 0, 255},
        {"Battery", "%", "battery level of the frame", 1, 0, 255, 0, 255}};
    header.recordMicroseconds = s.recordUs;
    std::tm t{};
    localtime_r(&s.start, &t);
    header.start = t;
    header.equipment = "zintra receiver";
    header.recordingNote = "zintra-capture";
    const std::string path = FileName(dir_, addr, s.start);
    if (Status st = s.edf.Open(path, header, LiveFiles() < kLiveFiles); !st) return st;
    files_.push_back(path);
    s.records = 0;
    s.firstMs = s.learning.front().ms;
    s.gain = -1;
    std::vector<Held> held;
    // Empties learning before the first write, since Finish takes frames left there for a file
    // still to be started.
    held.swap(s.learning);
    for (const Held& h : held) {
        if (Status st = WriteHeld(addr, s, h); !st) return st;
    }
    return Status::Ok();
}

// Writes one frame at its slot, first filling the slots passed over. At 20 ms, with 5 records
// written and the anchor at 0, a frame 162 ms after the first gets slot llround(8.1) = 8: records
// 5 to 7 are fills, annotated at 100000 µs, and the frame is record 8. The anchor then moves by
// (162 - 160) / 50 = 0.04 ms. A frame before its slot just takes the next record.
Status CSensorEdfFiles::WriteHeld(int, Sensor& s, const Held& h) {
    const double intervalMs = s.recordUs / 1000.0;
    const double elapsedMs = static_cast<double>(h.ms - s.firstMs);
    // This gives the first frame slot 0, so no fill uses a lastSample left from the previous file.
    if (s.records == 0) s.anchorMs = elapsedMs;
    // Frames lost on the way: their records keep the last sample, so that time stays right.
    const long long slot = std::llround((elapsedMs - s.anchorMs) / intervalMs);
    const long long missing = std::max(0LL, slot - s.records);
    if (missing > 0) {
        if (Status st =
                s.edf.Annotate(s.records * s.recordUs, std::to_string(missing) + " frames missing");
            !st)
            return st;
        std::vector<int> fill(static_cast<size_t>(s.count), s.lastSample);
        const int battery = h.battery;
        for (long long i = 0; i < missing; ++i) {
            if (Status st = s.edf.WriteRecord({fill.data(), &battery}); !st) return st;
            ++s.records;
        }
    }
    if (h.gain != s.gain) {
        if (Status st = s.edf.Annotate(s.records * s.recordUs, "gain " + std::to_string(h.gain));
            !st)
            return st;
        s.gain = h.gain;
    }
    if (Status st = s.edf.WriteRecord({h.samples.data(), &h.battery}); !st) return st;
    s.anchorMs += (elapsedMs - static_cast<double>(s.records) * intervalMs - s.anchorMs) / 50.0;
    ++s.records;
    s.lastMs = h.ms;
    s.lastSample = h.samples.back();
    return Status::Ok();
}

// A sensor still learning gets its file here from the frames it has, unless starting it has
// already failed. An error from that goes ahead of one from Close; the reset below happens either
// way, so the next frame starts learning.
Status CSensorEdfFiles::Finish(int addr, Sensor& s) {
    Status st;
    if (!s.learning.empty() && !s.failed) st = StartFile(addr, s);
    Status closed = s.edf.Close();
    s.learning.clear();
    s.recordUs = 0;
    s.failed = false;
    return st ? closed : st;
}

Status CSensorEdfFiles::Add(const SensorFrame& f) {
    if (f.count < 1 || f.addr < 0 || f.addr > 255) return Status::Ok();
    auto& slot = sensors_[static_cast<size_t>(f.addr)];
    if (!slot) slot = std::make_unique<Sensor>();
    Sensor& s = *slot;
    const bool known = s.recordUs > 0 || !s.learning.empty();
    if (known) {
        const std::uint32_t last = s.recordUs > 0 ? s.lastMs : s.learning.back().ms;
        // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 14 is 20 ms.
        const std::uint32_t gap = f.ms - last;
        const double intervalMs = s.recordUs > 0 ? s.recordUs / 1000.0 : 0.0;
        // At 20 ms a gap over 26 * 20 = 520 ms ends the file; while learning, only kSilenceMs
        // counts.
        const bool silent =
            gap > kSilenceMs || (intervalMs > 0 && gap > (kMaxFilledFrames + 1) * intervalMs);
        if (silent || f.count != s.count) {
            if (Status st = Finish(f.addr, s); !st) return st;
        }
    }
    Held h{std::vector<int>(f.samples, f.samples + f.count), f.gain, f.battery, f.ms};
    if (s.recordUs == 0) {
        if (s.learning.empty()) {
            s.start = f.wall;
            s.count = f.count;
            s.failed = false;
        }
        s.learning.push_back(std::move(h));
        // Ten intervals take eleven frames. At a steady 20 ms the two seconds decide, with frame
        // 101; at 250 ms the count does, with frame 11.
        if (static_cast<int>(s.learning.size()) <= kLearnIntervals ||
            s.learning.back().ms - s.learning.front().ms < kLearnMs)
            return Status::Ok();
        Status st = StartFile(f.addr, s);
        if (!st) {
            s.failed = true;
            s.edf.Close();
        }
        return st;
    }
    if (s.failed) return Status::Ok();
    Status st = WriteHeld(f.addr, s, h);
    if (!st) {
        s.failed = true;
        s.edf.Close();
    }
    return st;
}

// Goes on after an error so that the other sensors' files are still finished, and returns the
// first error.
Status CSensorEdfFiles::CloseAll() {
    Status first;
    for (size_t addr = 0; addr < sensors_.size(); ++addr) {
        if (!sensors_[addr]) continue;
        Status st = Finish(static_cast<int>(addr), *sensors_[addr]);
        if (first && !st) first = st;
    }
    return first;
}

}  // namespace orv
