// Which ports of the Windows serial-port map zintra offers: plain logic, checked on every system.
#include "platform/serial_comm_map.h"

#include <gtest/gtest.h>

#include "platform/port_map.h"

namespace orv {
namespace {

// A driver counts as USB when its device name contains Silabser or USB, compared with case, so
// usbser000 does not match. SilabserUSB matches both marks and must still give one port.
TEST(SerialCommMap, OnlyUsbSerialDriversInTheMapsOrder) {
    using Ports = std::vector<std::string>;
    const struct {
        const char* what;
        // Pairs of driver device name and port name, in the order the map lists them.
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
    // Comparing whole vectors checks the order and the absence of extra ports as well.
    for (const auto& c : cases) EXPECT_EQ(UsbSerialPorts(c.map), c.want) << c.what;
}

// A receiver behind a driver whose name says nothing of USB is still within reach, after the
// USB ones.
TEST(SerialCommMap, OtherDriversPortsEachOnceInTheMapsOrder) {
    using Ports = std::vector<std::string>;
    // A port is left out if a USB driver names it anywhere in the map. In the COM6 row the
    // Bluetooth entry comes first and the USB one after it, so deciding entry by entry would offer
    // COM6 wrongly.
    const struct {
        const char* what;
        std::vector<SerialMapEntry> map;
        Ports want;
    } cases[] = {
        {"the board's port and an FTDI adapter, the USB ones left to the first list",
         {{"\\Device\\Silabser0", "COM3"},
          {"\\Device\\Serial0", "COM1"},
          {"\\Device\\VCP0", "COM9"},
          {"\\Device\\USBSER000", "COM4"}},
         {"COM1", "COM9"}},
        {"usb in lower case is another driver", {{"\\Device\\usbser000", "COM5"}}, {"COM5"}},
        {"a port named twice is offered once",
         {{"\\Device\\Serial0", "COM1"}, {"\\Device\\Serial1", "COM1"}},
         {"COM1"}},
        {"a port a USB driver names too is in the first list only",
         {{"\\Device\\BthModem0", "COM6"}, {"\\Device\\USBSER001", "COM6"}},
         {}},
        {"an entry without a port name is none", {{"\\Device\\Serial2", ""}}, {}},
        {"no map", {}, {}},
    };
    // The usbser000 row gives nothing in the test above and COM5 here: a port missed by the first
    // list must turn up in this one.
    for (const auto& c : cases) EXPECT_EQ(OtherSerialPorts(c.map), c.want) << c.what;
}

// The same parser serves the Linux port map, and 0 again means that the name is refused.
TEST(SerialCommMap, ComNames) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM1", 1}, {"COM17", 17}, {"COM0", 0}, {"com3", 0}, {"COM3x", 0}, {"COM", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseComName(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace orv
