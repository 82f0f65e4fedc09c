// Device arrival and removal on Windows: a hidden message-only window on a thread of its own
// registers with RegisterDeviceNotificationA for device interfaces of every class and hears
// WM_DEVICECHANGE. Its own thread, so that the notices arrive whatever the front end's thread is
// doing and a front end without a window (or with a message loop of its own) needs nothing but
// the Events() handle. The port map is the system's own on Windows: there is no folder to watch.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/device_monitor.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"
// After <windows.h>, which it needs.
#include <dbt.h>

namespace orv {
namespace {

// The class of the monitor's window; tests find the window by it.
constexpr wchar_t kWindowClass[] = L"OrvDeviceMonitor";

// The name the notice carries: the port's ("COM3") or the device interface's path.
std::string NoticeName(LPARAM lParam) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header == nullptr) return {};
    if (header->dbch_devicetype == DBT_DEVTYP_PORT)
        return Narrow(reinterpret_cast<const DEV_BROADCAST_PORT_W*>(header)->dbcp_name);
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
        return Narrow(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header)->dbcc_name);
    return {};
}

}  // namespace

struct CDeviceMonitor::Impl {
    ~Impl();
    // Makes the window on its thread and waits until it is there (or could not be made).
    void StartWindow();
    void WindowThread();
    void Add(DeviceEvent::Kind kind, std::string name);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HANDLE signal = nullptr;  // manual reset: set while events wait
    std::mutex mutex;
    std::vector<DeviceEvent> events;

    std::thread thread;
    std::condition_variable ready;
    bool started = false;  // the thread has made its window, or failed to
    HWND window = nullptr;
    HDEVNOTIFY notify = nullptr;
};

CDeviceMonitor::Impl::~Impl() {
    if (thread.joinable()) {
        // The window's thread ends its message loop on WM_CLOSE (its handler destroys the
        // window, which posts WM_QUIT).
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        thread.join();
    }
    if (signal) ::CloseHandle(signal);
}

void CDeviceMonitor::Impl::Add(DeviceEvent::Kind kind, std::string name) {
    const std::lock_guard lock(mutex);
    events.push_back({kind, DeviceEvent::Source::System, std::move(name)});
    ::SetEvent(signal);
}

LRESULT CALLBACK CDeviceMonitor::Impl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                  LPARAM lParam) {
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_DEVICECHANGE:
            // Only arrivals and completed removals change the ports on offer.
            if (self && wParam == DBT_DEVICEARRIVAL)
                self->Add(DeviceEvent::Kind::Arrival, NoticeName(lParam));
            else if (self && wParam == DBT_DEVICEREMOVECOMPLETE)
                self->Add(DeviceEvent::Kind::Removal, NoticeName(lParam));
            return TRUE;
        case WM_CLOSE:
            ::DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            if (self && self->notify) {
                ::UnregisterDeviceNotification(self->notify);
                self->notify = nullptr;
            }
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void CDeviceMonitor::Impl::WindowThread() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    // A second monitor finds the class registered already; that is no failure.
    ::RegisterClassExW(&wc);
    HWND hwnd = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    if (hwnd) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Device interfaces of every class: a USB serial adapter announces itself as one.
        DEV_BROADCAST_DEVICEINTERFACE_A filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        notify = ::RegisterDeviceNotificationA(
            hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    }
    {
        const std::lock_guard lock(mutex);
        window = hwnd;
        started = true;
    }
    ready.notify_all();
    if (!hwnd) return;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void CDeviceMonitor::Impl::StartWindow() {
    thread = std::thread(&Impl::WindowThread, this);
    std::unique_lock lock(mutex);
    ready.wait(lock, [this] { return started; });
}

CDeviceMonitor::CDeviceMonitor() = default;

CDeviceMonitor::~CDeviceMonitor() { Stop(); }

bool CDeviceMonitor::IsStarted() const { return impl_ != nullptr; }

bool CDeviceMonitor::WatchesSystem() const { return impl_ && impl_->notify != nullptr; }

Waitable CDeviceMonitor::Events() const {
    return impl_ ? Waitable::FromHandle(impl_->signal) : Waitable();
}

Status CDeviceMonitor::Start(Watch watch) {
    Stop();
    auto impl = std::make_unique<Impl>();
    impl->signal = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!impl->signal) return StatusFromWin32("device events", ::GetLastError());
    // Without the system's notices only the ports present at start are known; the monitor
    // still starts, as on Linux without udev.
    if (watch == Watch::PortMapAndSystem) impl->StartWindow();
    impl_ = std::move(impl);
    return Status::Ok();
}

void CDeviceMonitor::Stop() { impl_.reset(); }

std::vector<DeviceEvent> CDeviceMonitor::TakeEvents() {
    std::vector<DeviceEvent> out;
    if (!impl_) return out;
    const std::lock_guard lock(impl_->mutex);
    out.swap(impl_->events);
    ::ResetEvent(impl_->signal);
    return out;
}

}  // namespace orv
