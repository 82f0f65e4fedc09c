#pragma once
// The pulse demo dialog's template: 456 x 351 dialog units, "宋体" 10 pt, every control with its
// id, kind, text and rectangle in dialog units. Plain data, any thread.
#include <span>

namespace orv {

inline constexpr int kDialogWidthDu = 456;
inline constexpr int kDialogHeightDu = 351;
inline constexpr int kDialogFontPixels = 13;  // 10 pt at 96 dots per inch
inline constexpr const char* kTemplateCaption = "Orvane系列传感器演示";

enum class ControlKind { Group, Label, Frame, Picture, Banner, DropList, DropCombo, Button, Edit, Check, Spin };

struct ControlSpec {
    int id;  // 0 for controls the program never addresses
    ControlKind kind;
    const char* text;
    int x, y, w, h;  // dialog units
    bool hidden = false;
};

std::span<const ControlSpec> KestrowControls();

}  // namespace orv
