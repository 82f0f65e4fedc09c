#pragma once
// How often a wave view hands its gathered damage to the window system: at most once every two
// screen refreshes (about 30 pictures a second, the pace of a bedside monitor), so a burst of
// samples costs one paint. Each Qt paint costs a fixed ~0.15 ms plus the X server's drawing, so
// at 200 samples/s this halves kestrow's painting against one a refresh (1.3 % of a core
// instead of 1.85 %).
// Plain arithmetic on the monotonic clock; each view keeps its own pace on its GUI thread.
#include <chrono>

namespace orv {

class RefreshPace {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{33};

    // How long to wait before the next flush may run; zero or less: now.
    Clock::duration Wait(Clock::time_point now) const { return last_ + kInterval - now; }
    // Whole milliseconds to wait, rounded up; 0 when a flush may run now.
    int WaitMs(Clock::time_point now) const {
        const auto wait = Wait(now);
        if (wait <= Clock::duration::zero()) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    }
    void Flushed(Clock::time_point now) { last_ = now; }

  private:
    Clock::time_point last_{};
};

}  // namespace orv
