#pragma once
// The wireless demo's sensors: one record per address heard, in the order first heard.
// Not thread-safe: the dialog guards it with its frame lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "wave/sample_ring.h"

namespace orv {

// One sensor. Times are readings of the multimedia clock; 0 means "not yet".
struct _Sensor_Dev {
    int addr = 0;
    int gain = 0;
    int battery = 0;
    int lastInterval = 0;
    std::uint32_t lastFrameTime = 0;
    std::uint32_t rateWindowStart = 0;
    int rateWindowFrames = 0;
    int meanInterval = 0;
    char rateText[64] = {};
    // Owned by the record: moving a record moves the ring with it, removing it frees the ring.
    std::unique_ptr<SampleRing> samples;
};

// Records move when the table changes, so a pointer is valid only until the next Add/Remove.
class CDeviceTable {
  public:
    static constexpr int kMaxDevices = 256;

    CDeviceTable() { devices_.reserve(kMaxDevices); }

    _Sensor_Dev* FindDevice(int addr);
    // The record with addr, appended fresh (zeroed, with an empty ring) when there is none yet;
    // nullptr when the table cannot grow. A record whose ring could not be allocated has none.
    _Sensor_Dev* AddDevice(int addr);
    // Removes every record with addr; later records move down one place.
    void RemoveDevice(int addr);
    void Clear() { devices_.clear(); }

    int Size() const { return static_cast<int>(devices_.size()); }
    _Sensor_Dev& At(int index) { return devices_[static_cast<size_t>(index)]; }
    const _Sensor_Dev& At(int index) const { return devices_[static_cast<size_t>(index)]; }

  private:
    std::vector<_Sensor_Dev> devices_;
};

}  // namespace orv
