// The resource scripts written from the dialog tables: each kind becomes the Win32 control it
// stands for, with the table's id, text, rectangle and state.
#include "ui/dialog_rc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "zintra/zintra_layout.h"

namespace orv {
namespace {

using K = ControlKind;

// One table row and the script line it must give. The expected string is compared whole, so the
// four-space indent, the order of the styles and the closing line break all count.
struct ControlCase {
    const char* name;
    ControlEntry control;
    const char* expected;
};

// Rows that stop after the rectangle leave the later fields at their defaults. The two flags add
// NOT WS_VISIBLE and WS_DISABLED, and the last number is a bitmap id, which replaces the quoted
// text: 131 is written bare. A table id of 0 comes out as -1.
const ControlCase kControlCases[] = {
    {"GroupBox",
     {1039, K::Group, "采样波形", 7, 4, 330, 206},
     "    CONTROL \"采样波形\", 1039, \"Button\", BS_GROUPBOX, 7, 4, 330, 206\n"},
    {"UnaddressedLabelGetsIdMinusOne",
     {0, K::Label, "波特率:", 350, 63, 30, 9},
     "    CONTROL \"波特率:\", -1, \"Static\", SS_LEFTNOWORDWRAP, 350, 63, 30, 9\n"},
    {"HiddenDisabledButton",
     {1017, K::Button, "开始采样", 257, 327, 40, 18, true, true},
     "    CONTROL \"开始采样\", 1017, \"Button\", BS_PUSHBUTTON | WS_TABSTOP | NOT WS_VISIBLE | "
     "WS_DISABLED, 257, 327, 40, 18\n"},
    {"PictureNamesItsBitmap",
     {1013, K::Picture, "", 343, 224, 106, 88, false, false, 131},
     "    CONTROL 131, 1013, \"Static\", SS_BITMAP | SS_CENTERIMAGE, 343, 224, 106, 88\n"},
    {"CustomWithoutPictureIsUpDown",
     {1005, K::Custom, "Spin1", 424, 188, 10, 12},
     "    CONTROL \"Spin1\", 1005, \"msctls_updown32\", UDS_ARROWKEYS | UDS_ALIGNRIGHT, 424, 188, "
     "10, 12\n"},
    {"EditableComboIsDropDownWithoutText",
     {1001, K::DropCombo, "9600|19200", 41, 308, 50, 158},
     "    CONTROL \"\", 1001, \"ComboBox\", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL "
     "| WS_TABSTOP, 41, 308, 50, 158\n"},
    {"QuotesAreDoubled",
     {7, K::Label, "say \"hi\"", 1, 2, 3, 4},
     "    CONTROL \"say \"\"hi\"\"\", 7, \"Static\", SS_LEFTNOWORDWRAP, 1, 2, 3, 4\n"},
};

TEST(DialogRc, EachKindBecomesItsWin32Control) {
    for (const ControlCase& c : kControlCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RcControl(c.control), c.expected);
    }
}

TEST(DialogRc, StringEscapesBackslashAndLineBreak) {
    // The input holds one backslash and a real line feed; the result holds two backslashes, then a
    // backslash and the letter n, all inside added quotes.
    EXPECT_EQ(RcString("a\\b\nc"), "\"a\\\\b\\nc\"");
}

TEST(DialogRc, MainDialogHasFrameFontAndEveryControlOnce) {
    // The flag before the controls decides the minimize box: true here ends the style list in
    // WS_MINIMIZEBOX, while false for the second dialog ends it at WS_SYSMENU.
    const DialogResource zintra{102,  kZintraCaption,  kZintraWidthDu, kZintraHeightDu,
                                true, ZintraControls()};
    const std::string rc = RcDialog(zintra);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(rc.rfind("102 DIALOGEX 0, 0, 562, 356\n", 0), 0u);
    EXPECT_NE(rc.find("WS_SYSMENU | WS_MINIMIZEBOX\n"), std::string::npos);
    EXPECT_NE(rc.find("CAPTION \"Orv无线传感器演示软件\"\n"), std::string::npos);
    EXPECT_NE(rc.find("FONT 10, \"宋体\", 0, 0, 0x86\n"), std::string::npos);
    std::set<int> ids;
    for (const ControlEntry& c : ZintraControls()) {
        // Controls without an id of their own are skipped, since several may share 0 and the
        // script writes that as -1.
        if (c.id <= 0) continue;
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        // The quote that opens the class name follows the id directly, so a coordinate of the same
        // value cannot match: after it comes another number or the line's end.
        EXPECT_NE(rc.find(", " + std::to_string(c.id) + ", \""), std::string::npos) << c.id;
    }
    EXPECT_NE(rc.find("\"SysListView32\""), std::string::npos);

    const DialogResource kestrow{102,   kTemplateCaption, kDialogWidthDu, kDialogHeightDu,
                                 false, KestrowControls()};
    const std::string krc = RcDialog(kestrow);
    EXPECT_NE(krc.find("WS_CAPTION | WS_SYSMENU\n"), std::string::npos);
    // A picture of size 0 by 0 is expected without SS_CENTERIMAGE, unlike the sized one in
    // kControlCases, so that Win32 fits the control to its bitmap.
    EXPECT_NE(krc.find("CONTROL 132, -1, \"Static\", SS_BITMAP, 7, 318, 0, 0\n"),
              std::string::npos);
}

TEST(DialogRc, AboutBoxShowsVersionAndIcon) {
    const std::string rc = RcAboutDialog(100, IDI_KESTROW, kKestrowAbout);
    EXPECT_NE(rc.find("CAPTION \"关于 Kestrow\"\n"), std::string::npos);
    // The search text stops before the rectangle, so the icon can move without breaking this test.
    EXPECT_NE(rc.find("CONTROL 128, -1, \"Static\", SS_ICON"), std::string::npos);
    EXPECT_NE(rc.find("\"Kestrow 2.0.0.2 版\""), std::string::npos);
    EXPECT_NE(rc.find("BS_DEFPUSHBUTTON"), std::string::npos);
}

}  // namespace
}  // namespace orv
