#include "platform/clock.h"

#include <time.h>

namespace orv {
namespace {

std::atomic<const Clock*> installed{nullptr};

Tick MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<Tick>(ms);
}

Tick Read() {
    const Clock* c = installed.load(std::memory_order_acquire);
    return c ? c->Now() : MonotonicMs();
}

}  // namespace

Tick GetTickCount() { return Read(); }
Tick timeGetTime() { return Read(); }

ScopedClock::ScopedClock(const Clock& clock)
    : previous_(installed.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { installed.store(previous_, std::memory_order_release); }

Deadline::Deadline(int timeoutMs) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    endNs_ = ts.tv_sec * 1000000000LL + ts.tv_nsec + std::int64_t{timeoutMs} * 1000000LL;
}

int Deadline::RemainingMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::int64_t left = endNs_ - (ts.tv_sec * 1000000000LL + ts.tv_nsec);
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

void Sleep(unsigned ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace orv
