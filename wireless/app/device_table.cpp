/*
 * Keeps sensor records in a vector searched linearly by address; adding searches first, so a known
 * address yields its existing record.
 */
#include "wireless/app/device_table.h"

#include <algorithm>
#include <new>

namespace orv {

_Sensor_Dev* CDeviceTable::FindDevice(int addr) {
    for (auto& d : devices_)
        if (d.addr == addr) return &d;
    return nullptr;
}

_Sensor_Dev* CDeviceTable::AddDevice(int addr) {
    if (_Sensor_Dev* d = FindDevice(addr)) return d;
    _Sensor_Dev record;
    record.addr = addr;
    // If this allocation fails, samples is null yet the record is still added, so callers must
    // check it.
    record.samples.reset(new (std::nothrow) SampleRing());
    try {
        devices_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &devices_.back();
}

void CDeviceTable::RemoveDevice(int addr) {
    std::erase_if(devices_, [addr](const _Sensor_Dev& d) { return d.addr == addr; });
}

}  // namespace orv
