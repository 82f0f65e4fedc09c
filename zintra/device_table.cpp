/*
 * Every lookup is a linear scan by address, and AddDevice scans first, which keeps addresses
 * unique.
 */
#include "zintra/device_table.h"

#include <algorithm>
#include <new>

namespace orv {

SensorDev* CDeviceTable::FindDevice(int addr) {
    for (auto& d : devices_)
        if (d.addr == addr) return &d;
    return nullptr;
}

SensorDev* CDeviceTable::AddDevice(int addr) {
    if (SensorDev* d = FindDevice(addr)) return d;
    SensorDev record;
    record.addr = addr;
    record.samples.reset(new (std::nothrow) SampleRing());
    try {
        // If growing throws, the vector is unchanged and record still owns its ring, which is
        // freed on return.
        devices_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &devices_.back();
}

void CDeviceTable::RemoveDevice(int addr) {
    std::erase_if(devices_, [addr](const SensorDev& d) { return d.addr == addr; });
}

}  // namespace orv
