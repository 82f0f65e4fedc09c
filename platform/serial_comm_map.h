#pragma once
// The serial-port map as Windows keeps it (HKLM\Hardware\DeviceMap\SerialComm): one value per
// present port, named for the driver's device and holding the port's name. zintra offers only
// the ports of USB serial drivers, in the map's order.
#include <string>
#include <vector>

namespace orv {

struct SerialMapEntry {
    std::string driver;  // the value's name, e.g. \Device\Silabser0
    std::string port;    // its data, e.g. COM3
};

// The ports whose driver names hold "labser", "USB" or "Silab" (in that case exactly), each once,
// in the map's order.
std::vector<std::string> UsbSerialPorts(const std::vector<SerialMapEntry>& map);

// The ports of every other driver (a board's own, an adapter whose driver name says nothing of
// USB), each once and none that UsbSerialPorts lists, in the map's order.
std::vector<std::string> OtherSerialPorts(const std::vector<SerialMapEntry>& map);

// The map as the registry enumerates it; empty when the key is missing (Windows only).
std::vector<SerialMapEntry> ReadSerialCommMap();

}  // namespace orv
