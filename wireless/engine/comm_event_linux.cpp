/*
 * Keeps each event in an eventfd counter, where nonzero means set, so poll can test it without
 * consuming it. Set adds one, Reset reads the counter back to zero, and Wait does that read itself
 * for auto-reset events.
 */
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/clock.h"
#include "wireless/engine/comm_event.h"

namespace orv {

CEvent::CEvent(bool manualReset)
    : manualReset_(manualReset),
      signal_(Waitable::FromFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))) {}

CEvent::~CEvent() {
    if (signal_) ::close(signal_.Fd());
}

void CEvent::Set() {
    const std::uint64_t one = 1;
    while (::write(signal_.Fd(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// The descriptor is nonblocking, so resetting an unset event returns at once.
void CEvent::Reset() {
    std::uint64_t value = 0;
    while (::read(signal_.Fd(), &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool CEvent::IsSet() const {
    pollfd p{signal_.Fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

bool CEvent::Wait(int timeoutMs) {
    const Deadline deadline(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{signal_.Fd(), POLLIN, 0};
        // After an interruption or a lost race, only the time left is waited.
        const int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : deadline.RemainingMs());
        if (r < 0 && errno != EINTR) return false;
        if (r > 0) {
            if (manualReset_) return true;
            std::uint64_t value = 0;
            // One read takes the whole count, so several Sets before it release a single waiter.
            if (::read(signal_.Fd(), &value, sizeof value) == sizeof value) return true;
            // Another waiter took it first; wait on.
        }
        if (r == 0 && timeoutMs >= 0) return false;
        if (timeoutMs >= 0 && deadline.Expired()) return false;
    }
}

}  // namespace orv
