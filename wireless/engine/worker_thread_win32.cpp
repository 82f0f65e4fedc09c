#include <string>

#include "platform/win32_api.h"
#include "platform/win32_text.h"
#include "wireless/engine/worker_thread_system.h"

namespace orv {

// SetThreadDescription exists from Windows 10 1607 on; older systems (and some Wine versions)
// lack it, so it is looked up rather than linked.
void NameCurrentThread(const char* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    const auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")));
    if (set) set(::GetCurrentThread(), Widen(name).c_str());
}

// THREAD_PRIORITY_HIGHEST is two steps above normal.
void RaiseCurrentThread() { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }

}  // namespace orv
