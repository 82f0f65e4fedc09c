/*
 * Splits the entries of a serial-port map into USB ports and the rest by searching the driver
 * names for fixed marks, and turns a port name into its number. The functions work on their
 * arguments alone and keep no state.
 */
#include "platform/serial_comm_map.h"

#include <algorithm>
#include <cctype>

#include "platform/port_map.h"

namespace orv {

namespace {

bool IsUsbDriver(const std::string& driver) {
    for (const char* mark : {"labser", "USB", "Silab"})
        if (driver.find(mark) != std::string::npos) return true;
    return false;
}

}  // namespace

std::vector<std::string> UsbSerialPorts(const std::vector<SerialMapEntry>& map) {
    std::vector<std::string> ports;
    for (const SerialMapEntry& e : map)
        if (IsUsbDriver(e.driver)) ports.push_back(e.port);
    return ports;
}

std::vector<std::string> OtherSerialPorts(const std::vector<SerialMapEntry>& map) {
    // Gathered first, so that a port listed under both kinds of driver is left out even when its
    // USB entry comes later.
    const std::vector<std::string> usb = UsbSerialPorts(map);
    std::vector<std::string> ports;
    for (const SerialMapEntry& e : map) {
        if (IsUsbDriver(e.driver) || e.port.empty()) continue;
        if (std::find(usb.begin(), usb.end(), e.port) != usb.end() ||
            std::find(ports.begin(), ports.end(), e.port) != ports.end())
            continue;
        ports.push_back(e.port);
    }
    return ports;
}

// Port names are the same on both systems.
int ParseComName(const std::string& name) {
    // At most five digits pass, so n cannot overflow. "COM12" gives 12, while "COM0", "COM07" and
    // "com3" give 0, the mark of a name that does not fit.
    if (name.size() < 4 || name.size() > 8 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
        return 0;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace orv
