// Events on Windows are the system's own: a manual- or auto-reset event handle, which is also
// the Waitable a thread waits on beside a port.
#include "platform/win32_api.h"
#include "wireless/engine/comm_event.h"

namespace orv {

CEvent::CEvent(bool manualReset)
    : manualReset_(manualReset),
      signal_(Waitable::FromHandle(
          ::CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr))) {}

CEvent::~CEvent() {
    if (signal_) ::CloseHandle(signal_.Handle());
}

void CEvent::Set() { ::SetEvent(signal_.Handle()); }

void CEvent::Reset() { ::ResetEvent(signal_.Handle()); }

bool CEvent::IsSet() const {
    if (!manualReset_) {
        // Looking at an auto-reset event would consume it: take it and put it back.
        if (::WaitForSingleObject(signal_.Handle(), 0) != WAIT_OBJECT_0) return false;
        ::SetEvent(signal_.Handle());
        return true;
    }
    return ::WaitForSingleObject(signal_.Handle(), 0) == WAIT_OBJECT_0;
}

bool CEvent::Wait(int timeoutMs) {
    const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    return ::WaitForSingleObject(signal_.Handle(), wait) == WAIT_OBJECT_0;
}

}  // namespace orv
