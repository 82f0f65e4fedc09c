/*
 * Waits with poll() on up to eight descriptors and reports the first ready one in the caller's
 * order.
 */
#include <errno.h>
#include <poll.h>

#include <array>

#include "platform/clock.h"
#include "platform/wait.h"

namespace orv {

WaitResult WaitForAny(std::initializer_list<Waitable> items, int timeoutMs) {
    std::array<pollfd, 8> fds{};
    if (items.size() == 0 || items.size() > fds.size())
        return {WaitResult::State::Failed, -1, EINVAL};
    nfds_t n = 0;
    // An empty Waitable gives -1, which poll ignores, so it never signals.
    for (const Waitable& w : items) fds[n++] = {w.Fd(), POLLIN, 0};
    // Fixed once before the loop, so a wait resumed after EINTR gets only the time left, not the
    // full timeout again.
    const Deadline deadline(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const int r = ::poll(fds.data(), n, timeoutMs < 0 ? -1 : deadline.RemainingMs());
        if (r < 0) {
            if (errno == EINTR) continue;
            return {WaitResult::State::Failed, -1, errno};
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents & POLLNVAL) return {WaitResult::State::Failed, -1, EBADF};
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                return {WaitResult::State::Signalled, static_cast<int>(i), 0};
        }
        if (timeoutMs >= 0 && (r == 0 || deadline.Expired())) return {};
    }
}

}  // namespace orv
