#pragma once
// COM numbers on Linux. The port map is a folder of symbolic links, <config>/orv/ports/COM<n>,
// each pointing at a device node (a USB adapter, a /dev/ttyS* port, a pseudo-terminal).
// <config> is $XDG_CONFIG_HOME, else ~/.config, so tests point it at a temporary folder.
#include <string>

namespace orv {

// The folder holding the COM<n> links (not created here).
std::string PortMapDir();

// The device that COM n stands for: the target of its link, else /dev/ttyS<n-1> when that
// exists; empty when n < 1 or there is no such device.
std::string ResolveComPort(int n);

}  // namespace orv
