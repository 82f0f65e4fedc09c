#include "ui/dialog_rc.h"

#include <cstdio>

namespace orv {
namespace {

std::string Rect(const ControlEntry& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ", %d, %d, %d, %d", c.x, c.y, c.w, c.h);
    return buf;
}

// Styles a control's kind asks for; visibility and enabling are added from the table.
struct KindStyle {
    const char* windowClass;
    std::string style;
};

KindStyle StyleOf(const ControlEntry& c) {
    using K = ControlKind;
    switch (c.kind) {
        case K::Group:
            return {"Button", "BS_GROUPBOX"};
        case K::Label:
            // Unwrapped, as the Qt labels are: a line a stand-in font makes a little wider is
            // clipped at its end, not wrapped onto a line the control's height hides.
            return {"Static", "SS_LEFTNOWORDWRAP"};
        case K::Frame:
            return {"Static", "SS_GRAYFRAME"};
        case K::Picture:
            return {"Static", "SS_BITMAP | SS_CENTERIMAGE"};
        case K::DropList:
            return {"ComboBox", "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"};
        case K::DropCombo:
            return {"ComboBox", "CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP"};
        case K::Button:
            return {"Button", "BS_PUSHBUTTON | WS_TABSTOP"};
        case K::Edit:
            return {"Edit", "ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP"};
        case K::Check:
            return {"Button", "BS_AUTOCHECKBOX | WS_TABSTOP"};
        case K::IconList:
            return {"SysListView32",
                    "LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT | WS_BORDER | "
                    "WS_TABSTOP"};
        case K::Custom:
            break;
    }
    // A pictured custom control is a banner; any other one is an up-down control that the
    // dialog reads by its notifications, so it owns no buddy.
    if (c.bitmap > 0) return {"Static", "SS_BITMAP"};
    return {"msctls_updown32", "UDS_ARROWKEYS | UDS_ALIGNRIGHT"};
}

}  // namespace

std::string RcString(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        if (ch == '"')
            out += "\"\"";
        else if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out + "\"";
}

std::string RcControl(const ControlEntry& c) {
    const KindStyle kind = StyleOf(c);
    std::string style = kind.style;
    if (c.hidden) style += " | NOT WS_VISIBLE";
    if (c.disabled) style += " | WS_DISABLED";
    // A picture's text names its bitmap resource; a list's items are added when the dialog
    // starts, so its window text stays empty (an editable one would show it).
    const bool list = c.kind == ControlKind::DropList || c.kind == ControlKind::DropCombo;
    const std::string text = c.bitmap > 0 && kind.windowClass == std::string_view("Static")
                                 ? std::to_string(c.bitmap)
                             : list ? RcString("")
                                    : RcString(c.text);
    const int id = c.id > 0 ? c.id : -1;
    return "    CONTROL " + text + ", " + std::to_string(id) + ", \"" + kind.windowClass + "\", " +
           style + Rect(c) + "\n";
}

std::string RcDialog(const DialogResource& d) {
    std::string out = std::to_string(d.id) + " DIALOGEX 0, 0, " + std::to_string(d.widthDu) + ", " +
                      std::to_string(d.heightDu) + "\n";
    out += "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU";
    out += d.minimizeBox ? " | WS_MINIMIZEBOX\n" : "\n";
    out += "EXSTYLE WS_EX_APPWINDOW\n";
    out += "CAPTION " + RcString(d.caption) + "\n";
    out += "FONT 10, \"宋体\", 0, 0, 0x86\n";
    out += "BEGIN\n";
    for (const ControlEntry& c : d.controls) out += RcControl(c);
    return out + "END\n";
}

std::string RcAboutDialog(int aboutId, int iconId, const AboutInfo& about) {
    const std::string icon = std::to_string(iconId);
    std::string out = std::to_string(aboutId) + " DIALOGEX 0, 0, 200, 66\n";
    out += "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n";
    out += "CAPTION " + RcString(about.caption) + "\n";
    out += "FONT 10, \"宋体\", 0, 0, 0x86\n";
    out += "BEGIN\n";
    out += "    CONTROL " + icon + ", -1, \"Static\", SS_ICON, 11, 14, 20, 20\n";
    out +=
        "    CONTROL " + RcString(about.version) + ", -1, \"Static\", SS_LEFT, 40, 12, 150, 10\n";
    out += "    CONTROL " + RcString(about.note) + ", -1, \"Static\", SS_LEFT, 40, 26, 150, 10\n";
    out += "    CONTROL \"确定\", 1, \"Button\", BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 45, 50, 14\n";
    return out + "END\n";
}

std::string RcPreamble(std::string_view manifestFile) {
    std::string out = "#pragma code_page(65001)\n#include <windows.h>\n#include <commctrl.h>\n";
    out += "1 RT_MANIFEST " + RcString(manifestFile) + "\n";
    return out;
}

}  // namespace orv
