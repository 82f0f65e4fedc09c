#pragma once
// Resource-script text for the Win32 front ends, written from the same control tables the Qt
// dialogs are built from, so both share ids, texts and dialog-unit rectangles. Plain text
// work, any thread; the generated script is UTF-8 and says so (code page 65001).
#include <span>
#include <string>
#include <string_view>

#include "ui/dialog_controls.h"

namespace orv {

struct DialogResource {
    int id = 0;  // template id
    const char* caption = "";
    int widthDu = 0;
    int heightDu = 0;
    bool minimizeBox = false;
    std::span<const ControlEntry> controls;
};

// The text as a resource-script string literal: quotes doubled, backslashes and line breaks
// escaped.
std::string RcString(std::string_view utf8);

// One control's statement: its class, text, id, styles and rectangle.
std::string RcControl(const ControlEntry& c);

// The DIALOGEX statement of a main dialog: caption, system menu, modal frame, "宋体" 10 pt with
// the GB2312 character set, shown in the task bar, every control in table order.
std::string RcDialog(const DialogResource& dialog);

// The About box (template aboutId): the icon, the version line, a note and an OK button.
std::string RcAboutDialog(int aboutId, int iconId, const AboutInfo& about);

// The start of every script: the code page, the headers and the manifest.
std::string RcPreamble(std::string_view manifestFile);

}  // namespace orv
