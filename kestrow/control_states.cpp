/*
 * Turns the port state and the sampling flag into one enable flag per listed control and pushes
 * them all to the view, with no memory of earlier calls.
 */
#include "kestrow/control_states.h"

#include "kestrow/control_ids.h"

namespace orv {

std::array<ControlEnable, CControlStates::kControls> CControlStates::Rule(bool portOpen,
                                                                          bool running) {
    // With the port closed both are false, even if running is still set.
    const bool idle = portOpen && !running;
    const bool sampling = portOpen && running;
    // Row count must match kControls: a missing row would become id 0, disabled.
    return {{
        {IDC_SERIAL_BTN, portOpen},
        {IDC_AUTO_STOP, portOpen},
        {IDC_AUTO_GAIN, portOpen},
        {IDC_RATE, portOpen},  // hidden
        {IDC_GAIN_SPIN, portOpen},
        {IDC_BASELINE_SPIN, portOpen},  // hidden
        {IDC_START, idle},
        {IDC_STOP, sampling},
        {IDC_RECORD, sampling},
    }};
}

void CControlStates::UpdateControls(IKestrowView& view, bool portOpen, bool running) {
    for (const ControlEnable& c : Rule(portOpen, running)) view.EnableDlgItem(c.id, c.enabled);
}

}  // namespace orv
