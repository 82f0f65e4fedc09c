#pragma once
// zintra-capture's beat lists: one CSensorHrv per sensor heard, the figures of each sensor's
// last minute for the periodic line and the state message, and with a directory one beat file
// per sensor, "sensor-XX-YYYYMMDD-HHMMSS-beats.csv" (XX its address in hexadecimal, the time of
// its first beat; a number after it rather than overwriting a file there): the header
// "time_s,interval_ms,flag", then a row per beat as kestrow-offline's --beats writes it. A file
// is started at the sensor's first beat, so a sensor without a pulse wave gets none.
// Add and Close run on the manager thread; Figures on any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/out_file.h"
#include "platform/status.h"
#include "tools/zintra_capture/sensor_hrv.h"

namespace orv {

// A beat's row into out (at least kBeatRowSize bytes): "12.3450,812.5,normal\n", the first
// beat's interval left empty; its length.
inline constexpr std::size_t kBeatRowSize = 96;
std::size_t FormatBeatRow(const HrvBeat& beat, char* out);

class CCaptureHrv {
  public:
    static constexpr std::uint32_t kFiguresEveryMs = 250;

    // beatsDir: empty for no beat files; else an existing folder.
    explicit CCaptureHrv(std::string beatsDir) : dir_(std::move(beatsDir)) {}

    // An intact frame's samples and arrival (milliseconds of a steady clock). A beat file that
    // cannot be created or written is an error, told once; that sensor's file then stops.
    Status Add(int addr, const std::uint8_t* samples, int count, std::uint32_t arrivalMs);
    // The figures of the sensor's last minute; none (not trusted) for a sensor not heard.
    SensorHrvFigures Figures(int addr) const;
    // Hands on every beat still held and closes the files; the first error, if any.
    Status Close();
    // Every beat file started so far, in order.
    std::vector<std::string> Files() const;

  private:
    class CSensor : public IBeatSink {
      public:
        CSensor(const std::string& dir, int addr) : dir_(dir), addr_(addr), hrv_(this) {}
        CSensorHrv& Hrv() { return hrv_; }
        // The first error since the last call; Ok once told.
        Status TakeError();
        const std::string& Path() const { return path_; }
        std::uint32_t figuresMs = 0;
        bool listed = false;  // its file is in files_

      private:
        void OnBeat(const HrvBeat& beat) override;
        const std::string& dir_;
        int addr_;
        CSensorHrv hrv_;
        COutFile file_;
        std::string path_;
        bool failed_ = false;
        Status error_ = Status::Ok();
    };

    std::string dir_;
    std::array<std::unique_ptr<CSensor>, 256> sensors_{};
    mutable std::mutex mutex_;  // the figures and the file list
    std::array<SensorHrvFigures, 256> figures_{};
    std::vector<std::string> files_;
};

}  // namespace orv
