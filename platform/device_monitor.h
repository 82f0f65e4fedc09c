#pragma once
// Arrival and removal of serial devices: tty devices added or removed by the system (libudev)
// and simulator ports appearing or disappearing in the port map folder (inotify). One
// descriptor covers both, for a poll() loop or a QSocketNotifier on the GUI thread.
//
// Where no udev daemon runs (containers, CI), the kernel's own device messages are used when
// they can be received; failing that, only the port-map watch works, and Start still succeeds.
//
// Threads: one object lives on one thread (the GUI thread in zintra); not shared.
#include <string>
#include <vector>

#include "platform/status.h"

struct udev;
struct udev_monitor;

namespace orv {

struct DeviceEvent {
    enum class Kind { Arrival, Removal };
    enum class Source { System, PortMap };
    Kind kind = Kind::Arrival;
    Source source = Source::System;
    std::string name;  // "/dev/ttyUSB0" for the system, "COM3" for the port map; empty when
                       // events were lost and the listener should look afresh
};

class CDeviceMonitor {
  public:
    enum class Watch { PortMapOnly, PortMapAndSystem };

    CDeviceMonitor() = default;
    ~CDeviceMonitor();
    CDeviceMonitor(const CDeviceMonitor&) = delete;
    CDeviceMonitor& operator=(const CDeviceMonitor&) = delete;

    // Creates the port map folder when missing and starts watching it; with PortMapAndSystem
    // also tty events of the system where they can be had.
    Status Start(Watch watch = Watch::PortMapAndSystem);
    void Stop();

    bool IsStarted() const { return epollFd_ >= 0; }
    bool WatchesSystem() const { return monitor_ != nullptr; }
    // Readable while events wait.
    int Fd() const { return epollFd_; }
    // Takes every waiting event without blocking, in arrival order per source.
    std::vector<DeviceEvent> TakeEvents();

  private:
    void StartSystemWatch();
    void TakePortMapEvents(std::vector<DeviceEvent>& out);
    void TakeSystemEvents(std::vector<DeviceEvent>& out);

    int epollFd_ = -1;
    int inotifyFd_ = -1;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

}  // namespace orv
