// COM numbers on Windows are the system's own: COM n is the device \\.\COMn, and the ports on
// offer are those of the serial-port map that belong to USB serial drivers, then the others.
#include "platform/port_map.h"
#include "platform/serial_comm_map.h"
#include "platform/win32_api.h"

namespace orv {

std::vector<SerialMapEntry> ReadSerialCommMap() {
    std::vector<SerialMapEntry> map;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\DeviceMap\\SerialComm", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return map;
    for (DWORD index = 0;; ++index) {
        char name[260] = {};
        BYTE data[260] = {};
        DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
        const LONG r =
            ::RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (r == ERROR_NO_MORE_ITEMS) break;
        // A value that cannot be read whole matches nothing; the enumeration goes on.
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        map.push_back({name, reinterpret_cast<const char*>(data)});
    }
    ::RegCloseKey(key);
    return map;
}

std::vector<ComPort> ListComPorts() {
    std::vector<ComPort> ports;
    for (const std::string& name : UsbSerialPorts(ReadSerialCommMap())) {
        ComPort p;
        p.number = ParseComName(name);
        p.name = name;
        p.device = name;
        p.kind = ComPort::Kind::UsbAdapter;
        ports.push_back(p);
    }
    return ports;
}

std::vector<ComPort> ListOtherSerialPorts() {
    std::vector<ComPort> ports;
    for (const std::string& name : OtherSerialPorts(ReadSerialCommMap()))
        ports.push_back({ParseComName(name), name, name, ComPort::Kind::Other});
    return ports;
}

std::string ResolveComPort(int n) { return n >= 1 ? "COM" + std::to_string(n) : std::string(); }

}  // namespace orv
