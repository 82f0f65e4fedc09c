/*
 * Checks that a control's text splits into list entries at each bar, and that a lookup by id gives
 * the matching table row or null.
 */
#include "ui/dialog_controls.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace orv {
namespace {

using Entries = std::vector<std::string_view>;

TEST(DialogControls, ListEntriesAreTheTextSplitAtBars) {
    struct Case {
        const char* text;
        Entries entries;
    };
    // An empty text gives no entries, not one empty entry, yet the gap in "a||b" is kept as an
    // empty second entry.
    const Case cases[] = {
        {"", {}},
        {"COM1", {"COM1"}},
        {"9600|19200|115200", {"9600", "19200", "115200"}},
        {"a||b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        const ControlEntry list{1, ControlKind::DropList, c.text, 0, 0, 10, 10};
        EXPECT_EQ(ListEntries(list), c.entries) << c.text;
    }
}

TEST(DialogControls, FindControlByIdOrNone) {
    const ControlEntry table[] = {{0, ControlKind::Label, "a", 0, 0, 1, 1},
                                  {7, ControlKind::Button, "b", 0, 0, 1, 1}};
    // ASSERT ends the test on null, before the next line would read through the pointer.
    ASSERT_NE(FindControl(table, 7), nullptr);
    EXPECT_STREQ(FindControl(table, 7)->text, "b");
    EXPECT_EQ(FindControl(table, 8), nullptr);
}

}  // namespace
}  // namespace orv
