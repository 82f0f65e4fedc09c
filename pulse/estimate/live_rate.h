#pragma once
// The robust pulse-rate estimate as it runs live on the receive path: fed every sample as it is
// decoded, it evaluates the rate of the last analysis window at every beat and every quarter
// second, so a rate whose beats stop falls back to untrusted without waiting for a beat. The
// window is kAnalysisWindow samples at 200 samples/s (8.6 s), the same time at other rates, so
// at 200 samples/s it gives exactly the figures of kestrow-offline on the same samples.
// Fixed size: nothing is allocated after construction. One thread.
#include "pulse/estimate/robust_rate.h"

namespace orv {

class CLiveRobustRate {
  public:
    static constexpr int kDefaultRateHz = 200;
    static constexpr int kLowestRateHz = 50;
    static constexpr int kHighestRateHz = 760;

    explicit CLiveRobustRate(int rateHz = kDefaultRateHz) { Reset(rateHz); }

    // Forgets every beat: a new measurement at rateHz samples a second (clamped to 50..760).
    void Reset(int rateHz);
    // Takes the next decoded sample; true when it evaluated the window anew, so that Figure()
    // may have changed.
    bool Add(int sample);

    // The window as of the last evaluation (none before the first).
    const WindowRate& Figure() const { return figure_; }
    // The window ending at the last sample given, evaluated now.
    WindowRate Rate() const { return estimate_.Rate(window_); }
    int RateHz() const { return rateHz_; }
    int Window() const { return window_; }
    std::int64_t Samples() const { return estimate_.Samples(); }

  private:
    CRobustPulseRate estimate_;
    int rateHz_ = kDefaultRateHz;
    int window_ = CRobustPulseRate::kWindow;
    int refresh_ = kDefaultRateHz / 4;  // samples between evaluations without a beat
    int sinceRefresh_ = 0;
    WindowRate figure_;
};

// The figure the PR text shows for a window: its rate rounded to whole beats a minute when
// trusted, 0 when not.
int ShownRate(const WindowRate& r);

}  // namespace orv
