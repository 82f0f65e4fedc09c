#include "pulse/app/control_states.h"

namespace orv {

std::array<ControlEnable, CControlStates::kControls> CControlStates::Rule(bool portOpen,
                                                                          int running) {
    const bool idle = portOpen && !running;
    const bool sampling = portOpen && running;
    return {{
        {1008, portOpen},  // serial number
        {1012, portOpen},  // automatic stop
        {1020, portOpen},  // automatic adjustment
        {1011, portOpen},  // sampling rate (hidden)
        {1005, portOpen},  // amplification spin
        {1007, portOpen},  // baseline spin (hidden)
        {1017, idle},      // start
        {1018, sampling},  // stop
        {1022, sampling},  // record
    }};
}

void CControlStates::UpdateControls(IDialogItems& items, bool portOpen) const {
    for (const ControlEnable& c : Rule(portOpen, running)) items.EnableDlgItem(c.id, c.enabled);
}

}  // namespace orv
