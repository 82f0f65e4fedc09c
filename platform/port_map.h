#pragma once
// COM numbers on Linux. The port map is a folder of symbolic links, <config>/orv/ports/COM<n>,
// each pointing at a device node (a USB adapter, a /dev/ttyS* port, a pseudo-terminal).
// <config> is $XDG_CONFIG_HOME, else ~/.config, so tests point it at a temporary folder.
//
// USB serial adapters present without a link get one at the lowest free number from 3 upward;
// links are never removed for an absent adapter, so a re-plugged adapter keeps its number.
//
// Threads: every function only touches the file system and may run on any thread. Two
// programs may number adapters at the same time: a link is made with symlink(), which fails
// when the name is taken, and the next number is tried.
#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace orv {

// The first COM number handed out automatically (COM1 and COM2 are the board's own ports).
constexpr int kFirstAutoComNumber = 3;

// A serial adapter on the USB bus.
struct UsbSerialDevice {
    std::string node;    // its tty node, e.g. /dev/ttyUSB0
    std::string stable;  // a path naming the same adapter on every plug-in (/dev/serial/by-id/...),
                         // else the node itself
};

// Finds the USB serial adapters present. Injectable so the numbering is testable without one.
using UsbDiscovery = std::function<std::vector<UsbSerialDevice>()>;

// The ttys under <sysRoot>/class/tty whose device sits on a USB bus, by name, with their
// /dev/serial/by-id links where udev made them.
std::vector<UsbSerialDevice> FindUsbSerialDevices(const std::string& sysRoot = "/sys",
                                                  const std::string& devRoot = "/dev");

// One port that zintra may offer.
struct ComPort {
    // Other: a serial port of another driver (a board's own, a receiver whose adapter's driver
    // name says nothing of USB), which zintra offers after the others.
    enum class Kind { UsbAdapter, Simulator, Other };
    int number = 0;
    std::string name;    // "COM<n>"
    std::string device;  // the device node the link leads to
    Kind kind = Kind::UsbAdapter;
};

// The folder holding the COM<n> links (not created here).
std::string PortMapDir();

// "COM7" -> 7; 0 for anything else.
int ParseComName(const std::string& name);

// The device that COM n stands for: the target of its link, else /dev/ttyS<n-1> when that
// exists; empty when n < 1 or there is no such device. Without a link for n (n >= 3) the
// adapters present are numbered first, so a freshly plugged adapter resolves at once.
std::string ResolveComPort(int n);
std::string ResolveComPort(int n, const UsbDiscovery& discover);

// Gives each adapter without a link one at the lowest free number from 3 (a dangling link keeps
// its number taken). Returns the numbers handed out.
std::vector<int> AssignUsbComPorts(const std::vector<UsbSerialDevice>& present);

// The USB adapters present and the simulator ports (links to pseudo-terminals), numbering new
// adapters first, in ascending COM order.
std::vector<ComPort> ListComPorts();
std::vector<ComPort> ListComPorts(const UsbDiscovery& discover);

// The serial ports ListComPorts leaves out, in ascending COM order: what other links of the
// port map lead to (a board's UART, a device of another driver), and the board's own ports
// /dev/ttyS<n-1> that have a UART behind them (their "type" in sysfs is not 0) as COM<n> when no
// link has that number. On Windows: the serial-port map's ports of other drivers, in its order.
std::vector<ComPort> ListOtherSerialPorts();
std::vector<ComPort> ListOtherSerialPorts(const UsbDiscovery& discover, const std::string& sysRoot,
                                          const std::string& devRoot);

// Makes COM n lead to device (an absolute path). An existing link is replaced only when it is
// dangling or leads to a pseudo-terminal that no live process holds (a stale simulator's); a
// link to any other device, or to a pseudo-terminal in use, is refused with what holds it.
Status RegisterComPort(int n, const std::string& device);
// The lowest COM number from `from` whose link RegisterComPort would make; 0 for none.
int FreeComNumber(int from);
// Removes the link COM n if it still leads to device; a link that another program has taken
// over is left in place.
Status UnregisterComPort(int n, const std::string& device);

// A character device of the pseudo-terminal driver.
bool IsPseudoTerminal(const std::string& path);

}  // namespace orv
