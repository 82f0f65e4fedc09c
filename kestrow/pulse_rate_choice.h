#pragma once
// Which pulse rate the PR text shows. Off (the default), the analysis' own figure, exactly as
// without the choice; on, the robust estimate of the last analysis window, rounded, or "--"
// (kPulseRateUnsure) while the estimate does not trust it. The analysis talks to the wave view
// through it; everything but the rate passes straight on, so the gain step, the quality check
// and the automatic stop do what they always do. No Qt; the dialog's thread.
#include "pulse/analysis/dialog_ports.h"
#include "pulse/estimate/robust_rate.h"

namespace orv {

class CPulseRateChoice : public IPulseView {
  public:
    explicit CPulseRateChoice(IPulseView& view) : view_(view) {}

    bool Robust() const { return robust_; }
    // Switches the choice and shows at once the figure it chooses.
    void SetRobust(bool on);
    // The robust estimate's latest window.
    void ShowRobustRate(const WindowRate& rate);

    // What the PR text shows: a rate, kPulseRateUnsure or 0 for none.
    int Shown() const { return shown_; }
    // The analysis' last figure (0: none yet) and the robust estimate's latest window.
    int AnalysisRate() const { return analysisRate_; }
    const WindowRate& RobustRate() const { return robustRate_; }

    // IPulseView
    void SetFrozen(bool frozen) override { view_.SetFrozen(frozen); }
    void SetSamples(const WaveSample* samples, int count) override {
        view_.SetSamples(samples, count);
    }
    void SetPulseRate(int rate) override;
    void SetAmplitude(int amplitude) override { view_.SetAmplitude(amplitude); }

  private:
    int RobustText() const;

    IPulseView& view_;
    bool robust_ = false;
    int analysisRate_ = 0;
    WindowRate robustRate_;
    int shown_ = 0;
};

}  // namespace orv
