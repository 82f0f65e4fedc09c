#pragma once
// The wireless demo's sensors: one record per address heard, in the order first heard.
// Not thread-safe: the model guards it with its lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "wave/sample_ring.h"

namespace orv {

// One sensor; the receiver's documentation calls this record _Sensor_Dev, a name C++ reserves
// (a leading underscore and a capital). Times are readings of the multimedia clock; 0 means
// "not yet".
struct SensorDev {
    int addr = 0;
    int gain = 0;
    int battery = 0;
    int lastInterval = 0;
    std::uint32_t lastFrameTime = 0;
    std::uint32_t rateWindowStart = 0;
    int rateWindowFrames = 0;
    int meanInterval = 0;
    char rateText[64] = {};
    // Every intact frame heard from it, and when the first came.
    std::uint64_t frames = 0;
    std::uint32_t firstFrameTime = 0;
    // Owned by the record: moving a record moves the ring with it, removing it frees the ring.
    std::unique_ptr<SampleRing> samples;
};

// Records move when the table changes, so a pointer is valid only until the next Add/Remove.
class CDeviceTable {
  public:
    static constexpr int kMaxDevices = 256;

    CDeviceTable() { devices_.reserve(kMaxDevices); }

    SensorDev* FindDevice(int addr);
    // The record with addr, appended fresh (zeroed, with an empty ring) when there is none yet;
    // nullptr when the table cannot grow. A record whose ring could not be allocated has none.
    SensorDev* AddDevice(int addr);
    // Removes every record with addr; later records move down one place.
    void RemoveDevice(int addr);
    void Clear() { devices_.clear(); }

    int Size() const { return static_cast<int>(devices_.size()); }
    SensorDev& At(int index) { return devices_[static_cast<size_t>(index)]; }
    const SensorDev& At(int index) const { return devices_[static_cast<size_t>(index)]; }

  private:
    std::vector<SensorDev> devices_;
};

}  // namespace orv
