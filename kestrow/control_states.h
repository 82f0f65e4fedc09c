#pragma once
// Which of the pulse demo's controls are usable, from the port state and the sampling flag.
// Dialog's thread only.
#include <array>

#include "kestrow/kestrow_view.h"

namespace orv {

struct ControlEnable {
    int id;
    bool enabled;
};

class CControlStates {
  public:
    static constexpr int kControls = 9;

    // The rule: serial number, automatic stop, automatic adjustment, rate and both spins follow
    // the port; start needs an open port and no sampling; stop and record need both. Sampling
    // is as the sensor confirmed it.
    static std::array<ControlEnable, kControls> Rule(bool portOpen, bool running);

    // Applies the rule to the dialog; every other control keeps its state.
    static void UpdateControls(IKestrowView& view, bool portOpen, bool running);
};

}  // namespace orv
