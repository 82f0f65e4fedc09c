// The text switch both Qt dialogs share, over a dialog built from a small table.
#include "ui/qt/dialog_items.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include "tests/ui/qt/qt_app.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/dialog_template.h"

namespace orv {
namespace {

using K = ControlKind;

// The ids run from 1 to 7 with one kind each, so a case below picks a kind by its id; 99 stays
// free for the unknown control.
constexpr ControlEntry kTable[] = {
    {1, K::Group, "group", 0, 0, 100, 100},  {2, K::Label, "label", 4, 4, 40, 10},
    {3, K::Button, "button", 4, 16, 40, 14}, {4, K::Check, "box", 4, 32, 40, 10},
    {5, K::Edit, "", 4, 44, 40, 12},         {6, K::DropCombo, "9600|19200", 4, 58, 40, 40},
    {7, K::Frame, "", 50, 4, 40, 40},
};

TEST(DialogItems, TextsBySetAndReadBackByKind) {
    // Qt needs its application object before the first widget is made, hence this call ahead of
    // the dialog.
    TestApp();
    QDialog dlg;
    const CDialogItems items(
        BuildDialogControls(&dlg, kTable, MeasureDialogBaseUnits(SongFont(13))));
    struct Case {
        int id;
        const char* set;
        const char* read;
    };
    // The combo accepts 57600 although its list holds only 9600 and 19200, and reads it back
    // without the spaces around it. Setting a text on the frame or on the absent id 99 must do no
    // harm, and both read back empty.
    const Case cases[] = {
        {1, "采样波形", "采样波形"},
        {2, "监测过程中......", "监测过程中......"},
        {3, "Close port", "Close port"},
        {4, "录存", "录存"},
        {5, "12345678", "12345678"},
        {6, " 57600 ", "57600"},  // what a user types around a number means nothing
        {7, "frame", ""},         // a frame has no text
        {99, "none", ""},
    };
    for (const Case& c : cases) {
        items.SetText(c.id, c.set);
        EXPECT_EQ(items.Text(c.id), c.read) << c.id;
    }
}

TEST(DialogItems, TextColoursGoToTheirControls) {
    TestApp();
    QDialog dlg;
    const CDialogItems items(
        BuildDialogControls(&dlg, kTable, MeasureDialogBaseUnits(SongFont(13))));
    const TextColour colours[] = {{2, 0, 0, 255}};
    // Taken before the colours are set, so control 3 is compared with its own earlier colour and
    // the test does not depend on the style's default.
    const QColor before = items.Item(3)->palette().color(QPalette::WindowText);
    items.SetTextColours(colours);
    EXPECT_EQ(items.Item(2)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(items.Item(3)->palette().color(QPalette::WindowText), before);
}

}  // namespace
}  // namespace orv
