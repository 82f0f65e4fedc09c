#include <array>

#include "platform/wait.h"
#include "platform/win32_api.h"

namespace orv {

WaitResult WaitForAny(std::initializer_list<Waitable> items, int timeoutMs) {
    std::array<HANDLE, 8> handles{};
    if (items.size() == 0 || items.size() > handles.size())
        return {WaitResult::State::Failed, -1, ERROR_INVALID_PARAMETER};
    DWORD n = 0;
    for (const Waitable& w : items) handles[n++] = w.Handle();
    const DWORD r = ::WaitForMultipleObjects(n, handles.data(), FALSE,
                                             timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    if (r < WAIT_OBJECT_0 + n) return {WaitResult::State::Signalled, int(r - WAIT_OBJECT_0), 0};
    if (r == WAIT_TIMEOUT) return {};
    // An abandoned mutex is not among what we wait for; anything else is a failure.
    return {WaitResult::State::Failed, -1, static_cast<int>(::GetLastError())};
}

}  // namespace orv
