/*
 * Gathers an inotify watch on the port map folder and an optional udev socket behind one epoll
 * descriptor, which callers wait on. Start completes a new Impl before storing it, so a failed
 * start leaves the monitor stopped. TakeEvents empties the folder's queue first and the udev
 * socket second, so order between the two sources is lost. The epoll watch is level-triggered: the
 * descriptor stays readable until both are drained.
 */
#include <errno.h>
#include <libudev.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/device_monitor.h"
#include "platform/port_map.h"

namespace orv {
namespace {

// Renames count too, since a port moved into or out of the folder appears or vanishes like one
// created or deleted. IN_ONLYDIR makes the watch fail when the path is not a directory.
constexpr std::uint32_t kPortMapMask =
    IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR;

bool AddToEpoll(int epollFd, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) == 0;
}

}  // namespace

// Owns the descriptors and udev objects; -1 or null marks one not opened, so the destructor can
// also clean up after a Start that returned half way.
struct CDeviceMonitor::Impl {
    ~Impl();
    void StartSystemWatch();
    void TakePortMapEvents(std::vector<DeviceEvent>& out);
    void TakeSystemEvents(std::vector<DeviceEvent>& out);

    int epollFd_ = -1;
    int inotifyFd_ = -1;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

CDeviceMonitor::CDeviceMonitor() = default;

CDeviceMonitor::~CDeviceMonitor() { Stop(); }

bool CDeviceMonitor::IsStarted() const { return impl_ != nullptr; }

bool CDeviceMonitor::WatchesSystem() const { return impl_ && impl_->monitor_ != nullptr; }

Waitable CDeviceMonitor::Events() const {
    return impl_ ? Waitable::FromFd(impl_->epollFd_) : Waitable();
}

Status CDeviceMonitor::Start(Watch watch) {
    Stop();
    std::error_code ec;
    std::filesystem::create_directories(PortMapDir(), ec);
    if (ec) return Status::FromErrno("create " + PortMapDir(), ec.value());
    auto impl = std::make_unique<Impl>();
    impl->epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (impl->epollFd_ < 0) return Status::FromErrno("epoll_create1", errno);
    impl->inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl->inotifyFd_ < 0 ||
        ::inotify_add_watch(impl->inotifyFd_, PortMapDir().c_str(), kPortMapMask) < 0 ||
        !AddToEpoll(impl->epollFd_, impl->inotifyFd_)) {
        return Status::FromErrno("watch " + PortMapDir(), errno);
    }
    // Returns nothing to check: without the system watch the port map watch still serves.
    if (watch == Watch::PortMapAndSystem) impl->StartSystemWatch();
    impl_ = std::move(impl);
    return Status::Ok();
}

void CDeviceMonitor::Impl::StartSystemWatch() {
    udev_ = udev_new();
    if (!udev_) return;
    // Without the daemon, udev's own channel stays silent; the kernel's messages still come.
    const bool daemonRuns = ::access("/run/udev/control", F_OK) == 0;
    monitor_ = udev_monitor_new_from_netlink(udev_, daemonRuns ? "udev" : "kernel");
    if (monitor_ &&
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0 &&
        AddToEpoll(epollFd_, udev_monitor_get_fd(monitor_))) {
        return;
    }
    // A failure at any step must leave both pointers null: WatchesSystem and TakeEvents test
    // monitor_, and the destructor would otherwise release them a second time.
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    udev_unref(udev_);
    udev_ = nullptr;
}

void CDeviceMonitor::Stop() { impl_.reset(); }

CDeviceMonitor::Impl::~Impl() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
}

std::vector<DeviceEvent> CDeviceMonitor::TakeEvents() {
    std::vector<DeviceEvent> out;
    if (!impl_) return out;
    impl_->TakePortMapEvents(out);
    if (impl_->monitor_) impl_->TakeSystemEvents(out);
    return out;
}

void CDeviceMonitor::Impl::TakePortMapEvents(std::vector<DeviceEvent>& out) {
    alignas(inotify_event) char buf[4096];
    for (;;) {
        // One read returns as many whole records as fit; once the queue is empty the nonblocking
        // descriptor fails with EAGAIN, which ends the loop.
        const ssize_t got = ::read(inotifyFd_, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t off = 0; off < got;) {
            inotify_event ev;
            std::memcpy(&ev, buf + off, sizeof ev);
            const char* name = buf + off + sizeof ev;
            // The name field is padded and ev.len counts the padding: a 16-byte header at offset 0
            // with len 16 puts the next record at 32.
            off += static_cast<ssize_t>(sizeof ev + ev.len);
            // Tested before the name check below, which would discard this record because it
            // carries no name.
            if (ev.mask & IN_Q_OVERFLOW) {
                out.push_back({DeviceEvent::Kind::Arrival, DeviceEvent::Source::PortMap, {}});
                continue;
            }
            if (ev.len == 0 || ParseComName(name) < 1) continue;
            // A rename inside the folder comes as two records: COM3 to COM4 gives a removal of
            // COM3, then an arrival of COM4.
            const bool arrival = ev.mask & (IN_CREATE | IN_MOVED_TO);
            out.push_back({arrival ? DeviceEvent::Kind::Arrival : DeviceEvent::Kind::Removal,
                           DeviceEvent::Source::PortMap, name});
        }
    }
}

void CDeviceMonitor::Impl::TakeSystemEvents(std::vector<DeviceEvent>& out) {
    // Null means nothing more waits. Each device received is a reference to release, also when its
    // action is neither add nor remove.
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(dev);
        const char* node = udev_device_get_devnode(dev);
        const char* sysname = udev_device_get_sysname(dev);
        // Without a device node the name is built from sysname, so ttyUSB0 gives /dev/ttyUSB0.
        std::string name = node ? node : (sysname ? std::string("/dev/") + sysname : std::string());
        if (action && std::strcmp(action, "add") == 0) {
            out.push_back(
                {DeviceEvent::Kind::Arrival, DeviceEvent::Source::System, std::move(name)});
        } else if (action && std::strcmp(action, "remove") == 0) {
            out.push_back(
                {DeviceEvent::Kind::Removal, DeviceEvent::Source::System, std::move(name)});
        }
        udev_device_unref(dev);
    }
}

}  // namespace orv
