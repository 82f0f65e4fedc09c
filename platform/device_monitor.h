#pragma once
// Arrival and removal of serial devices: tty devices added or removed by the system (libudev)
// and simulator ports appearing or disappearing in the port map folder (inotify). One
// Waitable covers both, for a thread's wait or the GUI thread's notifier.
//
// Where no udev daemon runs (containers, CI), the kernel's own device messages are used when
// they can be received; failing that, only the port-map watch works, and Start still succeeds.
//
// On Windows the system's notices (WM_DEVICECHANGE for device interfaces of every class) reach
// a hidden window on a thread of the monitor's own; events carry the port's name ("COM3") or
// the device interface's path, and the port map, being the system's, needs no watch.
//
// Threads: one object lives on one thread (the GUI thread in zintra); not shared.
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/waitable.h"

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

    CDeviceMonitor();
    ~CDeviceMonitor();
    CDeviceMonitor(const CDeviceMonitor&) = delete;
    CDeviceMonitor& operator=(const CDeviceMonitor&) = delete;

    // Creates the port map folder when missing and starts watching it; with PortMapAndSystem
    // also tty events of the system where they can be had.
    Status Start(Watch watch = Watch::PortMapAndSystem);
    void Stop();

    bool IsStarted() const;
    bool WatchesSystem() const;
    // Signalled while events wait; none until started.
    Waitable Events() const;
    // Takes every waiting event without blocking, in arrival order per source.
    std::vector<DeviceEvent> TakeEvents();

  private:
    // The system's own watches, in the system's file.
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orv
