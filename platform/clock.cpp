/*
 * Supplies wrapping millisecond readings that a test can replace, and timeouts that it cannot.
 * GetTickCount and timeGetTime go through the installed pointer, while Deadline and Sleep use real
 * time directly.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace orv {
namespace {

// Not owned: the clock must outlive its ScopedClock. Null selects the real clock.
std::atomic<const Clock*> installed{nullptr};

// The system's monotonic clock (CLOCK_MONOTONIC on Linux, the performance counter on Windows).
std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Tick MonotonicMs() {
    // The cast keeps the low 32 bits, so 4294967297 ms reads as 1.
    return static_cast<Tick>(static_cast<std::uint64_t>(MonotonicNs() / 1000000));
}

Tick Read() {
    const Clock* c = installed.load(std::memory_order_acquire);
    return c ? c->Now() : MonotonicMs();
}

}  // namespace

Tick GetTickCount() { return Read(); }
Tick timeGetTime() { return Read(); }

// Nested scopes must end in reverse order, as each restores the clock it replaced.
ScopedClock::ScopedClock(const Clock& clock)
    : previous_(installed.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { installed.store(previous_, std::memory_order_release); }

Deadline::Deadline(int timeoutMs) : endNs_(MonotonicNs() + std::int64_t{timeoutMs} * 1000000LL) {}

int Deadline::RemainingMs() const {
    const std::int64_t left = endNs_ - MonotonicNs();
    // Rounds up, so 1 ns left gives 1 ms; rounding down would report expiry too early.
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

void Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace orv
