#pragma once
// The pulse demo's hint line (static control IDC_HINT): a one-line text that can blink a few timer
// ticks and, 1.5 s after the blinking ends, give way to a follow-up text. It keeps the text it
// shows and hands the view its translation. Held by the kestrow core; dialog's thread only (its
// 50 ms timer calls HintTick).
#include <string>
#include <string_view>

#include "kestrow/kestrow_view.h"
#include "platform/clock.h"
#include "pulse/analysis/dialog_ports.h"

namespace orv {

class CHintLine : public IHintLine {
  public:
    static constexpr Tick kFollowUpDelayMs = 1500;

    // view must outlive the hint line; nothing is called on it before the first operation.
    explicit CHintLine(IKestrowView& view) : view_(view) {}

    // > 0: blink steps left; -1: blinking over, waiting to show nextHint; 0: idle.
    int blinkCount = 0;
    Tick blinkEndTick = 0;
    std::string nextHint;

    // Sets the text now and starts blinks blink steps; leaves the line's visibility as it is.
    // Replaces whatever phase is running, so 0 blinks means no follow-up text.
    void ShowHint(std::string_view text, int blinks, std::string_view next) override;

    // One timer tick at millisecond tick now: a blink step (odd counts show the line, even ones
    // hide it), or the follow-up text once more than 1500 ms have passed since the last step.
    void HintTick(Tick now);

    // The text the line shows, untranslated.
    const std::string& Text() const { return text_; }

  private:
    void SetText(std::string_view text);

    IKestrowView& view_;
    std::string text_;
};

}  // namespace orv
