#pragma once
// What a main dialog shows, as lines a driver without a user prints and a test reads: the
// caption and every label, button, list item and system-menu item of the program's own (in the
// language shown), the dialog's place against the work area, its scale, and each picture's size.
// Dialog thread only.
#include <string>
#include <vector>

#include "ui/win32/dialog_win32.h"

namespace orv {

// "window title: ...", "text: ...", "item: ...", "menu: ...", "dpi: 192", "scale: 140%",
// "work area: L T R B", "window: L T R B", "control ID: L T R B" (screen coordinates) for each
// id in `placed`, "picture: WxH" for each picture control.
std::vector<std::string> DialogReport(const CMainDialogWin32& dialog,
                                      const std::vector<int>& placed);

}  // namespace orv
