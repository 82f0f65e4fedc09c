#include "kestrow/hint_line.h"

#include "kestrow/control_ids.h"
#include "platform/texts.h"

namespace orv {

void CHintLine::SetText(std::string_view text) {
    text_ = text;
    view_.SetDlgItemText(IDC_HINT, Tr(text));
}

void CHintLine::ShowHint(std::string_view text, int blinks, std::string_view next) {
    SetText(text);
    blinkCount = blinks;
    nextHint = next;
}

void CHintLine::HintTick(Tick now) {
    if (blinkCount > 0) {
        view_.ShowDlgItem(IDC_HINT, blinkCount % 2 == 1);
        if (--blinkCount == 0) {
            blinkEndTick = now;
            blinkCount = -1;
        }
    }
    if (blinkCount == -1 && static_cast<Tick>(now - blinkEndTick) > kFollowUpDelayMs) {
        SetText(nextHint);
        // The follow-up text is meant to be read: a line that an even blink count left hidden
        // comes back with it.
        view_.ShowDlgItem(IDC_HINT, true);
        blinkCount = 0;
    }
}

}  // namespace orv
