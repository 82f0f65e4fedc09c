/*
 * Exercises the map from COM numbers to Linux serial devices, which is kept as symbolic links in a
 * config folder. The fixture moves that folder into a temporary tree and plays the USB adapters
 * with plain files, while pseudo-terminals play the simulators. Tests plug and pull adapters, then
 * check which numbers get assigned, resolved, listed, replaced or freed. Later tests watch the
 * same folder through CDeviceMonitor and run the USB search over a made-up sysfs tree.
 */
#include "platform/port_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/device_monitor.h"
#include "tests/platform/test_pty.h"

namespace orv {
namespace {
namespace fs = std::filesystem;

// A temporary config folder for the port map, and fake adapters that tests plug and pull.
class PortMapTest : public ::testing::Test {
  protected:
    // Pointing XDG_CONFIG_HOME at root_ keeps the tests away from the user's own port map. It must
    // happen before a test touches the map.
    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("orv-ports-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so links left by a run that died before TearDown could
        // otherwise be taken for this test's own.
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev");
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldXdg_ = old;
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // A variable that was set but empty is saved as an empty string too, so it ends up unset here.
    void TearDown() override {
        if (oldXdg_.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        fs::remove_all(root_);
    }

    // A stand-in device node (a plain file) for an adapter with a stable by-id name.
    UsbSerialDevice Adapter(const std::string& tty, const std::string& id) {
        const fs::path node = root_ / "dev" / tty;
        std::ofstream(node).put('\n');
        // Without an id the stable name equals the node, which is how Plug and Pull know there is
        // no by-id link to make or remove.
        return {node.string(), id.empty() ? node.string() : (root_ / "dev" / id).string()};
    }
    // The node must already exist, made by Adapter. Plug only makes the adapter visible to
    // Discover and adds its by-id link.
    void Plug(const UsbSerialDevice& d) {
        plugged_.push_back(d);
        if (d.stable != d.node && !fs::exists(d.stable)) fs::create_symlink(d.node, d.stable);
    }
    // Removes the files but leaves the COM link in place, now dangling, as after a real
    // unplugging. It also works for an adapter that was never plugged: nothing is erased from the
    // list and the node still goes.
    void Pull(const UsbSerialDevice& d) {
        plugged_.erase(std::remove_if(plugged_.begin(), plugged_.end(),
                                      [&](const auto& p) { return p.node == d.node; }),
                       plugged_.end());
        if (d.stable != d.node) fs::remove(d.stable);
        fs::remove(d.node);
    }
    UsbDiscovery Discover() {
        // The lambda reads plugged_ at the time of the call, so it sees later plugging and
        // pulling. It holds this and must not outlive the fixture.
        return [this] { return plugged_; };
    }
    // Gives the link's own text without following it, so a dangling link still shows its target.
    // With no link the error code is set instead of an exception thrown, and the result is empty.
    std::string LinkOf(int n) {
        std::error_code ec;
        return fs::read_symlink(fs::path(PortMapDir()) / ("COM" + std::to_string(n)), ec).string();
    }
    static std::vector<std::string> Names(const std::vector<ComPort>& ports) {
        std::vector<std::string> names;
        for (const auto& p : ports) names.push_back(p.name);
        return names;
    }

    fs::path root_;
    std::string oldXdg_;
    std::vector<UsbSerialDevice> plugged_;
};

// Zero means refused, which is why COM0 cannot be a port. Lower case, a leading zero and trailing
// characters are refused as well.
TEST_F(PortMapTest, ComNamesParseOnlyWhenWellFormed) {
    const std::pair<const char*, int> cases[] = {{"COM1", 1},  {"COM12", 12},  {"COM0", 0},
                                                 {"COM", 0},   {"com3", 0},    {"COM3x", 0},
                                                 {"COM03", 0}, {".COM3.12", 0}};
    for (const auto& [name, n] : cases) EXPECT_EQ(ParseComName(name), n) << name;
}

TEST_F(PortMapTest, ConfigLocationFollowsXdgConfigHome) {
    EXPECT_EQ(PortMapDir(), (root_ / "orv" / "ports").string());
}

TEST_F(PortMapTest, LinksResolveAndMissingNumbersAreRefused) {
    const UsbDiscovery none = [] { return std::vector<UsbSerialDevice>{}; };
    const UsbSerialDevice a = Adapter("ttyUSB0", "");
    // Registering creates the map folder, which SetUp does not. The links made by hand below
    // depend on this call coming first.
    ASSERT_TRUE(RegisterComPort(7, a.node));
    EXPECT_EQ(ResolveComPort(7, none), a.node);
    // A relative target counts from the link's folder: from root_/orv/ports, two levels up and
    // into dev reaches the node. The check compares file identity, since the resolved path may be
    // spelled differently.
    fs::create_symlink("../../dev/ttyUSB0", fs::path(PortMapDir()) / "COM8");
    EXPECT_TRUE(fs::equivalent(ResolveComPort(8, none), a.node));
    fs::create_symlink(root_ / "dev" / "gone", fs::path(PortMapDir()) / "COM9");
    EXPECT_EQ(ResolveComPort(9, none), "");  // the adapter is not plugged in
    EXPECT_EQ(ResolveComPort(0, none), "");
    EXPECT_EQ(ResolveComPort(-2, none), "");
    EXPECT_EQ(ResolveComPort(999, none), "");  // no link and no /dev/ttyS998
}

TEST_F(PortMapTest, AdaptersAreNumberedFromThreeAndKeepTheirNumbers) {
    const UsbSerialDevice a = Adapter("ttyUSB0", "usb-A"), b = Adapter("ttyUSB1", "usb-B");
    const UsbSerialDevice c = Adapter("ttyACM0", "usb-C");
    Plug(a);
    Plug(b);
    EXPECT_EQ(AssignUsbComPorts(plugged_), (std::vector<int>{3, 4}));
    // The link holds the by-id name, not the node, because the kernel may hand ttyUSB0 to a
    // different adapter next time.
    EXPECT_EQ(LinkOf(3), a.stable);
    EXPECT_EQ(AssignUsbComPorts(plugged_), std::vector<int>{});  // a second run changes nothing

    Pull(a);  // COM3 stays taken by the absent adapter
    Plug(c);
    EXPECT_EQ(AssignUsbComPorts(plugged_), std::vector<int>{5});
    // The same by-id name comes back, so the old COM3 link leads somewhere again and no new number
    // is given.
    Plug(Adapter("ttyUSB0", "usb-A"));
    EXPECT_EQ(AssignUsbComPorts(plugged_), std::vector<int>{});
    EXPECT_EQ(Names(ListComPorts(Discover())), (std::vector<std::string>{"COM3", "COM4", "COM5"}));
}

TEST_F(PortMapTest, FreshAdapterResolvesAtOnceAndSkipsTakenNumbers) {
    Pty sim;
    ASSERT_TRUE(RegisterComPort(3, sim.name));
    const UsbSerialDevice a = Adapter("ttyUSB0", "");
    Plug(a);
    // Nobody called AssignUsbComPorts: resolving an unlinked number runs the discovery and assigns
    // first. COM3 belongs to the simulator, so the adapter gets COM4.
    EXPECT_EQ(ResolveComPort(4, Discover()), a.node);
    EXPECT_EQ(ResolveComPort(3, Discover()), sim.name);
}

// Order goes by number, not by text, which would put COM12 before COM3. COM6 is dropped because
// its device is gone; the unlinked adapter gets COM3 during the listing itself.
TEST_F(PortMapTest, ListHoldsPresentAdaptersAndSimulatorsInComOrder) {
    Pty sim;
    const UsbSerialDevice a = Adapter("ttyUSB0", "usb-A"), gone = Adapter("ttyUSB5", "");
    ASSERT_TRUE(RegisterComPort(12, sim.name));
    ASSERT_TRUE(RegisterComPort(6, gone.node));
    Pull(gone);
    const UsbSerialDevice board = Adapter("ttyS9", "");
    ASSERT_TRUE(RegisterComPort(2, board.node));  // exists, but is no USB adapter
    Plug(a);
    const std::vector<ComPort> ports = ListComPorts(Discover());
    ASSERT_EQ(Names(ports), (std::vector<std::string>{"COM3", "COM12"}));
    EXPECT_EQ(ports[0].kind, ComPort::Kind::UsbAdapter);
    EXPECT_EQ(ports[0].device, a.stable);
    EXPECT_EQ(ports[1].kind, ComPort::Kind::Simulator);
    EXPECT_EQ(ports[1].device, sim.name);
}

// What the list above leaves out stays within reach: linked devices of other drivers and the
// board's ports that have a UART, never a USB adapter, a simulator or a port with no UART.
TEST_F(PortMapTest, OtherSerialPortsAreTheLinkedDevicesAndTheBoardsUartsInComOrder) {
    const fs::path sys = root_ / "sys";
    // Writes the sysfs type file, where 0 stands for a port with no UART, and creates the node.
    // The port is not plugged, so Discover does not report it.
    const auto boardPort = [&](const std::string& tty, int type) {
        fs::create_directories(sys / "class" / "tty" / tty);
        std::ofstream(sys / "class" / "tty" / tty / "type") << type << "\n";
        return Adapter(tty, "");
    };
    boardPort("ttyS0", 4);                             // a 16550A: COM1
    boardPort("ttyS1", 0);                             // no UART behind it
    const UsbSerialDevice s3 = boardPort("ttyS3", 4);  // linked as COM9 below, so not COM4
    boardPort("ttyS4", 4);  // COM5 is the USB adapter's link: the link wins
    const UsbSerialDevice vcp = Adapter("ttyAMA0", "");
    const UsbSerialDevice usb = Adapter("ttyUSB0", "usb-A");
    Pty sim;
    Plug(usb);
    // Linking the adapter by hand puts it on COM5, the number ttyS4 would have. Left to discovery
    // it would get COM3.
    ASSERT_TRUE(RegisterComPort(5, usb.stable));
    ASSERT_TRUE(RegisterComPort(7, vcp.node));
    ASSERT_TRUE(RegisterComPort(9, s3.node));
    ASSERT_TRUE(RegisterComPort(12, sim.name));
    ASSERT_TRUE(RegisterComPort(14, (root_ / "dev" / "gone").string()));

    // Five candidates fall out: ttyS1 has no UART, ttyS4 loses its number to a link, COM5 is USB,
    // COM12 is a simulator and COM14 leads nowhere.
    const std::vector<ComPort> others =
        ListOtherSerialPorts(Discover(), sys.string(), (root_ / "dev").string());
    EXPECT_EQ(Names(others), (std::vector<std::string>{"COM1", "COM7", "COM9"}));
    for (const ComPort& p : others) EXPECT_EQ(p.kind, ComPort::Kind::Other) << p.name;
    ASSERT_EQ(others.size(), 3u);
    // An unlinked board port is named by its node in the given dev folder, with the COM number one
    // above the ttyS number.
    EXPECT_EQ(others[0].device, (root_ / "dev" / "ttyS0").string());
    EXPECT_EQ(others[1].device, vcp.node);
    EXPECT_EQ(Names(ListComPorts(Discover())), (std::vector<std::string>{"COM5", "COM12"}));
}

TEST_F(PortMapTest, RegisteringReplacesOnlyStaleOrSimulatorLinks) {
    Pty first, second;
    const UsbSerialDevice a = Adapter("ttyUSB0", "");
    ASSERT_TRUE(RegisterComPort(3, first.name));
    EXPECT_TRUE(RegisterComPort(3, second.name));  // a pseudo-terminal may be a stale simulator's
    EXPECT_EQ(LinkOf(3), second.name);
    ASSERT_TRUE(RegisterComPort(4, a.node));
    // A present device that is no pseudo-terminal keeps its number, even though no process has it
    // open.
    EXPECT_EQ(RegisterComPort(4, first.name).kind(), Status::Kind::BadArgument);
    Pull(a);
    EXPECT_TRUE(RegisterComPort(4, first.name));  // dangling now
    EXPECT_FALSE(RegisterComPort(0, first.name));
    EXPECT_FALSE(RegisterComPort(5, "relative/path"));

    // A pseudo-terminal that a live process holds (a running simulator) is never taken over.
    const int held = ::open(second.name.c_str(), O_RDWR | O_NOCTTY);
    // The test itself plays the live simulator by holding the near end open, so the refusal must
    // name this process's id. O_NOCTTY keeps the terminal from becoming the controlling one.
    ASSERT_GE(held, 0);
    const Status refused = RegisterComPort(3, first.name);
    EXPECT_EQ(refused.kind(), Status::Kind::BadArgument);
    EXPECT_NE(refused.message().find("held by"), std::string::npos) << refused.message();
    EXPECT_NE(refused.message().find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << refused.message();
    EXPECT_EQ(LinkOf(3), second.name);
    EXPECT_EQ(FreeComNumber(3), 4);  // COM4 leads to a terminal nobody holds
    ::close(held);
    // The link is still there, yet COM3 counts as free once the last holder has closed the
    // terminal.
    EXPECT_EQ(FreeComNumber(3), 3);

    // Removal names the device it expects, so a simulator that exits late cannot delete the link
    // of its successor.
    EXPECT_FALSE(UnregisterComPort(3, first.name));  // taken over by another simulator
    EXPECT_EQ(LinkOf(3), second.name);
    EXPECT_TRUE(UnregisterComPort(3, second.name));
    EXPECT_EQ(LinkOf(3), "");
    // Removing a link that is already gone succeeds, so cleanup may run twice.
    EXPECT_TRUE(UnregisterComPort(3, second.name));
}

TEST_F(PortMapTest, RegistrationAndRemovalAreReportedAsDeviceEvents) {
    CDeviceMonitor monitor;
    ASSERT_TRUE(monitor.Start(CDeviceMonitor::Watch::PortMapOnly));
    EXPECT_FALSE(monitor.WatchesSystem());
    Pty sim;
    ASSERT_TRUE(RegisterComPort(3, sim.name));
    ASSERT_TRUE(UnregisterComPort(3, sim.name));
    // Both changes are finished before the wait begins, so one TakeEvents call must return the two
    // events in the order they happened.
    pollfd p{monitor.Events().Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    const std::vector<DeviceEvent> events = monitor.TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, DeviceEvent::Kind::Arrival);
    EXPECT_EQ(events[0].source, DeviceEvent::Source::PortMap);
    EXPECT_EQ(events[0].name, "COM3");
    EXPECT_EQ(events[1].kind, DeviceEvent::Kind::Removal);
    EXPECT_EQ(events[1].name, "COM3");
    EXPECT_TRUE(monitor.TakeEvents().empty());
    // Taking the events must also clear the descriptor, or a poll loop would wake again and again
    // with nothing to read.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
}

TEST_F(PortMapTest, SystemWatchStartsWithOrWithoutUdevDaemon) {
    CDeviceMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    Pty sim;
    ASSERT_TRUE(RegisterComPort(5, sim.name));
    pollfd p{monitor.Events().Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    const std::vector<DeviceEvent> events = monitor.TakeEvents();
    // The system watch may also report real devices of the machine, so the test looks for its own
    // event instead of counting.
    const bool seen = std::any_of(events.begin(), events.end(), [](const DeviceEvent& e) {
        return e.source == DeviceEvent::Source::PortMap && e.name == "COM5";
    });
    EXPECT_TRUE(seen);
}

TEST_F(PortMapTest, UsbTtysAreFoundInSysfs) {
    const fs::path sys = root_ / "sys", dev = root_ / "dev";
    // The place where the device link leads tells USB from the rest: the first two paths run
    // through a usb bus folder, the third through platform.
    const std::pair<const char*, const char*> ttys[] = {
        {"ttyUSB0", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0"},
        {"ttyACM0", "devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0"},
        {"ttyS0", "devices/platform/serial8250"},
    };
    for (const auto& [name, hw] : ttys) {
        fs::create_directories(sys / hw);
        fs::create_directories(sys / "class/tty" / name);
        fs::create_symlink(sys / hw, sys / "class/tty" / name / "device");
        std::ofstream(dev / name).put('\n');
    }
    fs::create_directories(sys / "class/tty/tty1");  // a virtual terminal: no device
    fs::create_directories(dev / "serial/by-id");
    // The stable name expected below is the path of this link, not its target. ttyACM0 has no such
    // link and falls back to its node.
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_FT232R-if00-port0");

    const std::vector<UsbSerialDevice> found = FindUsbSerialDevices(sys.string(), dev.string());
    // Results come sorted by name, ttyACM0 before ttyUSB0, although the tree was built in the
    // other order.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].node, (dev / "ttyACM0").string());
    EXPECT_EQ(found[0].stable, found[0].node);
    EXPECT_EQ(found[1].node, (dev / "ttyUSB0").string());
    EXPECT_EQ(found[1].stable, (dev / "serial/by-id/usb-FTDI_FT232R-if00-port0").string());
}

}  // namespace
}  // namespace orv
