/*
 * Remembers both rates whichever is chosen but passes only the chosen one to the view, so a switch
 * shows its figure without waiting for the next analysis.
 */
#include "kestrow/pulse_rate_choice.h"

#include "pulse/estimate/live_rate.h"
#include "wave/pulse_rate_text.h"

namespace orv {

int CPulseRateChoice::RobustText() const {
    const int rate = ShownRate(robustRate_);
    return rate > 0 ? rate : kPulseRateUnsure;
}

void CPulseRateChoice::SetRobust(bool on) {
    robust_ = on;
    shown_ = robust_ ? RobustText() : analysisRate_;
    view_.SetPulseRate(shown_);
}

void CPulseRateChoice::ShowRobustRate(const WindowRate& rate) {
    robustRate_ = rate;
    if (!robust_) return;
    // Evaluated several times a second: the view repaints the text only when it changes.
    const int text = RobustText();
    if (text == shown_) return;
    shown_ = text;
    view_.SetPulseRate(shown_);
}

void CPulseRateChoice::SetPulseRate(int rate) {
    // Stored even while the robust rate is shown, since SetRobust(false) shows this value.
    analysisRate_ = rate;
    if (robust_) return;
    shown_ = rate;
    view_.SetPulseRate(rate);
}

}  // namespace orv
