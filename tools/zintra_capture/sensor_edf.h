#pragma once
// One EDF+ file per wireless sensor, from its intact frames: one data record per frame, so the
// record lasts one frame interval and holds the frame's samples (sample rate = samples per frame
// / frame interval, exact whatever the two are).
//
// Holding the rate steady: arrival times jitter by several milliseconds (the receiver and the
// serial line hand frames on in bunches), so a sensor's first frames are held back for two
// seconds (and at least ten intervals). The record duration is then fixed, for the whole file,
// at their time span over the frames they stand for (those lost to a bad checksum counted from
// gaps of 1.7 median intervals or more), to 10 µs, EDF's step, or to the whole millisecond
// when within 2 % of one (the sensors send every whole millisecond). After that the time axis is
// the record count: each frame takes the slot its arrival falls nearest to on a time line that
// follows the arrivals slowly (a fiftieth of each frame's offset), so that jitter never moves
// a frame and the clocks' slow drift never piles up. A frame whose slot lies k slots on (k >= 1,
// at most kMaxFilledFrames) had k frames lost before it: their records are filled with the last
// sample held and annotated "k frames missing", so that what follows stays in time. A longer
// silence, or any gap over a second, ends the file; when the sensor is heard again a new file
// starts (a new name, its own start time), as it does when the samples per frame change. Gain
// changes are annotated ("gain 5").
//
// libedf keeps at most 64 files open in a process: the first kLiveFiles files open at once are
// written live, each later one is spooled and written whole when it ends (CEdfFile), so every
// sensor heard gets its file whatever their number. A spooled file stays spooled to its end.
//
// Plain logic on top of CEdfWriter; one thread (zintra-capture's manager thread).
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "edf/edf_file.h"
#include "platform/status.h"

namespace orv {

struct SensorFrame {
    int addr = 0;
    int gain = 0;
    int battery = 0;
    const std::uint8_t* samples = nullptr;
    int count = 0;         // samples in the frame, 1..80
    std::uint32_t ms = 0;  // arrival, milliseconds of a steady clock
    std::time_t wall = 0;  // arrival, wall clock (the file's start time)
};

class CSensorEdfFiles {
  public:
    static constexpr int kLearnIntervals = 10;
    static constexpr std::uint32_t kLearnMs = 2000;
    static constexpr int kMaxFilledFrames = 25;        // longer gaps end the file...
    static constexpr std::uint32_t kSilenceMs = 1000;  // ...as does any gap over a second
    // One libedf handle is kept free for writing a spooled file out.
    static constexpr int kLiveFiles = 63;

    explicit CSensorEdfFiles(std::string dir) : dir_(std::move(dir)) {}
    ~CSensorEdfFiles() { CloseAll(); }

    // Takes an intact frame. A file that cannot be created or written is an error; the sensor's
    // frames are then dropped until its next file.
    Status Add(const SensorFrame& frame);
    // Finishes every file (the ones still learning their interval are written with the interval
    // seen so far, or the sensor's one frame at 20 ms).
    Status CloseAll();
    // Every file started so far, in order.
    const std::vector<std::string>& Files() const { return files_; }

  private:
    struct Held {
        std::vector<int> samples;
        int gain = 0, battery = 0;
        std::uint32_t ms = 0;
    };
    struct Sensor {
        CEdfFile edf;
        std::vector<Held> learning;  // frames before the interval is known
        std::time_t start = 0;
        int count = 0;     // samples per frame
        int recordUs = 0;  // 0 while learning
        std::uint32_t lastMs = 0;
        std::uint32_t firstMs = 0;  // arrival of the file's first frame
        double anchorMs = 0;        // where record 0 lies on the arrivals' time line
        long long records = 0;
        int gain = -1;
        int lastSample = 0;
        bool failed = false;
    };

    Status StartFile(int addr, Sensor& s);
    Status WriteHeld(int addr, Sensor& s, const Held& h);
    Status Finish(int addr, Sensor& s);
    int LearnedUs(const Sensor& s) const;
    int LiveFiles() const;

    std::string dir_;
    std::array<std::unique_ptr<Sensor>, 256> sensors_{};
    std::vector<std::string> files_;
};

}  // namespace orv
