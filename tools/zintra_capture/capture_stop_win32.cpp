#include <atomic>

#include "platform/win32_api.h"
#include "tools/zintra_capture/capture_stop.h"

namespace orv {
namespace {

// The console's handler runs on a thread of its own and takes no argument: what it needs lives
// here, for the one CStopRequests a program makes.
HANDLE g_requested = nullptr;  // manual reset: set once a request came
HANDLE g_finished = nullptr;   // manual reset: set once the capture has closed its files
std::atomic<DWORD> g_type{~DWORD{0}};

// Windows ends the process as soon as the handler returns from a close, logoff or shutdown
// event (and after about 5 s in any case), so for those the handler waits for the capture to
// finish its summary and files; a little less than the system's grace.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnConsoleControl(DWORD type) {
    DWORD none = ~DWORD{0};
    g_type.compare_exchange_strong(none, type);
    ::SetEvent(g_requested);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(g_finished, kCloseGraceMs);
    return TRUE;
}

}  // namespace

struct CStopRequests::Impl {};

CStopRequests::CStopRequests() : impl_(std::make_unique<Impl>()) {
    g_requested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_requested && g_finished && !::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
        ::CloseHandle(g_requested);
        g_requested = nullptr;
    }
}

CStopRequests::~CStopRequests() {
    // The handler stays registered (it may be running now); its events stay with the process.
    Finished();
}

bool CStopRequests::IsValid() const { return g_requested != nullptr && g_finished != nullptr; }

Waitable CStopRequests::Signalled() const { return Waitable::FromHandle(g_requested); }

const char* CStopRequests::Reason() {
    if (::WaitForSingleObject(g_requested, 0) != WAIT_OBJECT_0) return nullptr;
    switch (g_type.load()) {
        case CTRL_C_EVENT:
            return "stopped by Ctrl-C";
        case CTRL_BREAK_EVENT:
            return "stopped by Ctrl-Break";
        case CTRL_CLOSE_EVENT:
            return "stopped by closing the console";
        case CTRL_LOGOFF_EVENT:
            return "stopped by logging off";
        default:
            return "stopped by shutting down";
    }
}

void CStopRequests::Finished() {
    if (g_finished) ::SetEvent(g_finished);
}

}  // namespace orv
