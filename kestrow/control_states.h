#pragma once
// Which of the pulse demo's controls are usable, from the port state and the sampling flag.
// Held by the kestrow dialog; dialog's thread only.
#include <array>

#include "kestrow/dialog_items.h"

namespace orv {

struct ControlEnable {
    int id;
    bool enabled;
};

class CControlStates {
  public:
    static constexpr int kControls = 9;

    // Sampling in progress, as the sensor confirmed it: set by the start reply, cleared by the
    // stop reply, the automatic stop and the open/close port button.
    int running = 0;

    // The rule: serial number, automatic stop, automatic adjustment, rate and both spins follow
    // the port; start needs an open port and no sampling; stop and record need both.
    static std::array<ControlEnable, kControls> Rule(bool portOpen, int running);

    // Applies the rule to the dialog; every other control keeps its state.
    void UpdateControls(IDialogItems& items, bool portOpen) const;
};

}  // namespace orv
