#pragma once
// The pulse demo dialog's template: 456 x 351 dialog units, "宋体" 10 pt, every control with its
// id, kind, text and rectangle in dialog units. Plain data, any thread.
#include <span>

#include "kestrow/control_ids.h"
#include "platform/texts.h"
#include "ui/dialog_controls.h"

namespace orv {

inline constexpr int kDialogWidthDu = 456;
inline constexpr int kDialogHeightDu = 351;
inline constexpr int kDialogFontPixels = 13;  // 10 pt at 96 dots per inch
inline constexpr const char* kTemplateCaption = ORV_TEXT("orv", "Orvane系列传感器演示");

// The text of the banner, a Custom control with no id that the dialog draws itself.
inline constexpr const char* kBannerText = "banner";

inline constexpr AboutInfo kKestrowAbout{
    ORV_TEXT("orv", "关于 Kestrow(&A)..."), ORV_TEXT("orv", "关于 Kestrow"),
    ORV_TEXT("orv", "Kestrow 2.0.0.2 版"), ORV_TEXT("orv", "脉搏传感器演示程序")};

std::span<const ControlEntry> KestrowControls();

// The hint line in blue, the instructions in red.
inline constexpr TextColour kKestrowTextColours[] = {{IDC_HINT, 0, 0, 255},
                                                     {IDC_INSTRUCTIONS, 255, 0, 0}};

}  // namespace orv
