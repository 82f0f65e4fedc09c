#pragma once
// Millisecond clocks of the programs: 32-bit readings compared by unsigned difference.
// Both read the monotonic clock unless a test installs a fake one.
#include <atomic>
#include <cstdint>

namespace orv {

using Tick = std::uint32_t;

// A source of 32-bit millisecond readings. Thread-safe: any thread may read it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Tick Now() const = 0;
};

// A clock that tests set and advance by hand.
class FakeClock : public Clock {
  public:
    explicit FakeClock(Tick start = 0) : now_(start) {}
    Tick Now() const override { return now_.load(std::memory_order_relaxed); }
    void Set(Tick t) { now_.store(t, std::memory_order_relaxed); }
    void Advance(Tick ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

  private:
    std::atomic<Tick> now_;
};

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
Tick GetTickCount();
// The multimedia clock: same source, kept apart because the wireless demo times frames by it.
Tick timeGetTime();

// Installs a clock for GetTickCount/timeGetTime for its lifetime (tests only).
class ScopedClock {
  public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    const Clock* previous_;
};

// A timeout for blocking loops, on the real monotonic clock (never the fake one).
class Deadline {
  public:
    explicit Deadline(int timeoutMs);
    // Milliseconds left, 0 once expired; suitable as a poll() timeout.
    int RemainingMs() const;
    bool Expired() const { return RemainingMs() == 0; }

  private:
    std::int64_t endNs_;
};

// Blocks the calling thread for ms milliseconds (the real clock, even under a fake one).
void Sleep(unsigned ms);

}  // namespace orv
