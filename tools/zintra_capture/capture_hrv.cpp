/*
 * Feeds each sensor's samples to its own CSensorHrv and writes the beats that come back through
 * OnBeat to that sensor's CSV file. OnBeat cannot return a status, so it parks a failure in
 * error_, which Add and Close collect with TakeError. The mutex guards only the figures and the
 * file list; the sensors themselves are touched without it, so Add and Close must stay on one
 * thread.
 */
#include "tools/zintra_capture/capture_hrv.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/local_time.h"

namespace orv {
namespace {

// The name comes from the address and the clock only, so nothing heard on the air can steer
// where the file goes; an existing file is never overwritten.
std::string BeatFileName(const std::string& dir, int addr) {
    const LocalTime t = GetLocalTime();
    char stem[64];
    std::snprintf(stem, sizeof stem, "sensor-%02X-%04d%02d%02d-%02d%02d%02d-beats", addr & 0xFF,
                  t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string path = dir + "/" + stem + ".csv";
    // A taken name gets -2, then -3 and so on, until one is free.
    for (int i = 2; std::filesystem::exists(path); ++i)
        path = dir + "/" + stem + "-" + std::to_string(i) + ".csv";
    return path;
}

}  // namespace

std::size_t FormatBeatRow(const HrvBeat& beat, char* out) {
    const int n = beat.HasInterval()
                      ? std::snprintf(out, kBeatRowSize, "%.4f,%.1f,%s\n", beat.timeS,
                                      beat.intervalMs, FlagName(beat.flag).data())
                      : std::snprintf(out, kBeatRowSize, "%.4f,,%s\n", beat.timeS,
                                      FlagName(beat.flag).data());
    // snprintf returns the length the full text would have had, or a negative value on error, so
    // the result is held to what the buffer contains.
    return static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(kBeatRowSize) - 1));
}

void CCaptureHrv::CSensor::OnBeat(const HrvBeat& beat) {
    // failed_ also keeps a closed file from being opened again under a new name at the next beat.
    if (dir_.empty() || failed_) return;
    Status st = Status::Ok();
    if (!file_.IsOpen()) {
        path_ = BeatFileName(dir_, addr_);
        st = file_.Open(path_);
        static constexpr char kHeader[] = "time_s,interval_ms,flag\n";
        if (st) st = file_.Write(kHeader, sizeof kHeader - 1);
    }
    if (st) {
        char row[kBeatRowSize];
        st = file_.Write(row, FormatBeatRow(beat, row));
    }
    if (st) return;
    failed_ = true;
    file_.Close();
    error_ = std::move(st);
}

Status CCaptureHrv::CSensor::TakeError() {
    Status st = std::move(error_);
    // A moved-from Status has no value to rely on, so Ok is set again explicitly.
    error_ = Status::Ok();
    return st;
}

Status CCaptureHrv::Add(int addr, const std::uint8_t* samples, int count, std::uint32_t arrivalMs) {
    std::unique_ptr<CSensor>& slot = sensors_[static_cast<size_t>(addr & 0xFF)];
    if (!slot) slot = std::make_unique<CSensor>(dir_, addr & 0xFF);
    CSensor& s = *slot;
    s.Hrv().Add(samples, count, arrivalMs);
    const bool newFile = !s.listed && !s.Path().empty();
    // Unsigned subtraction survives the wrap of the millisecond counter: from 4294967196 to 150 it
    // gives 250, so the figures are due. A new file is listed at once, without waiting for the
    // interval.
    if (newFile || arrivalMs - s.figuresMs >= kFiguresEveryMs) {
        s.figuresMs = arrivalMs;
        // Worked out before the lock is taken, so readers on other threads wait only for the copy.
        const SensorHrvFigures f = s.Hrv().Figures();
        std::lock_guard lock(mutex_);
        figures_[static_cast<size_t>(addr & 0xFF)] = f;
        if (newFile) files_.push_back(s.Path());
        s.listed = s.listed || newFile;
    }
    return s.TakeError();
}

SensorHrvFigures CCaptureHrv::Figures(int addr) const {
    std::lock_guard lock(mutex_);
    return figures_[static_cast<size_t>(addr & 0xFF)];
}

Status CCaptureHrv::Close() {
    Status first = Status::Ok();
    for (std::unique_ptr<CSensor>& s : sensors_) {
        if (!s) continue;
        // Finish can still deliver beats, and even start a file, so the error and the path are
        // read after it.
        s->Hrv().Finish();
        Status st = s->TakeError();
        if (first && !st) first = std::move(st);
        std::lock_guard lock(mutex_);
        if (!s->listed && !s->Path().empty()) files_.push_back(s->Path());
        s->listed = true;
    }
    // figures_ and files_ stay, so Figures and Files still answer after the sensors are gone.
    for (std::unique_ptr<CSensor>& s : sensors_) s.reset();
    return first;
}

std::vector<std::string> CCaptureHrv::Files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

}  // namespace orv
