// Which ports of the Windows serial-port map zintra offers: plain logic, checked on every system.
#include "platform/serial_comm_map.h"

#include <gtest/gtest.h>

#include "platform/port_map.h"

namespace orv {
namespace {

// The device name, not the port name, decides. Silabser0 and USBSER000 carry a driver mark;
// Serial0 has none, so COM1 is dropped. Marks are matched with their case, and SilabserUSB holds
// two of them but must still yield COM6 only once.
TEST(SerialCommMap, OnlyUsbSerialDriversInTheMapsOrder) {
    using Ports = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<SerialMapEntry> map;
        Ports want;
    } cases[] = {
        {"adapters kept in order, the board's port left out",
         {{"\\Device\\Silabser0", "COM3"},
          {"\\Device\\USBSER000", "COM4"},
          {"\\Device\\Serial0", "COM1"}},
         {"COM3", "COM4"}},
        {"usb in lower case is no USB driver", {{"\\Device\\usbser000", "COM5"}}, {}},
        {"a name with two marks adds its port once", {{"\\Device\\SilabserUSB", "COM6"}}, {"COM6"}},
        {"an empty name matches nothing", {{"", "COM7"}}, {}},
        {"no map", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(UsbSerialPorts(c.map), c.want) << c.what;
}

// A refused name answers 0, so 0 can never be a port number, and COM0 is refused along with
// malformed names.
TEST(SerialCommMap, ComNames) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM1", 1}, {"COM17", 17}, {"COM0", 0}, {"com3", 0}, {"COM3x", 0}, {"COM", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseComName(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace orv
