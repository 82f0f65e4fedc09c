#pragma once
// The wireless demo dialog's template: 562 x 356 dialog units, "宋体" 10 pt, every control with
// its id, kind, text, rectangle and initial state. Plain data, any thread.
#include <span>

#include "platform/texts.h"
#include "ui/dialog_controls.h"
#include "zintra/zintra_messages.h"

namespace orv {

inline constexpr int kZintraWidthDu = 562;
inline constexpr int kZintraHeightDu = 356;
inline constexpr int kZintraFontPixels = 13;  // 10 pt at 96 dots per inch
inline constexpr const char* kZintraCaption = ORV_TEXT("orv", "Orv无线传感器演示软件");
// Message box caption when the program file cannot be named (see ProgramName).
inline constexpr const char* kZintraAppName = "zintra";
inline constexpr AboutInfo kZintraAbout{
    ORV_TEXT("orv", "关于 Zintra(&A)..."), ORV_TEXT("orv", "关于 Zintra"),
    ORV_TEXT("orv", "Zintra 2.0.0.2 版"), ORV_TEXT("orv", "无线传感器演示程序")};

enum ZintraControl : int {
    IDC_Z_BAUD = 1001,
    IDC_Z_OPEN = 1002,
    IDC_Z_PORT = 1003,
    IDC_Z_GAIN = 1004,
    IDC_Z_BATTERY = 1006,
    IDC_Z_READ_ADDR = 1008,
    IDC_Z_ADDR = 1009,
    IDC_Z_INTERVAL = 1011,
    IDC_Z_AUTO_STOP = 1012,
    IDC_Z_RATE = 1013,
    IDC_Z_EXIT = 1016,
    IDC_Z_START = 1017,
    IDC_Z_STOP = 1018,
    IDC_Z_AUTO_ADJUST = 1020,
    IDC_Z_FILTER = 1021,
    IDC_Z_AUTO_CLEAR = 1023,
    IDC_Z_WAVE_FRAME = 1024,
    IDC_Z_SAVE_DATA = 1026,
    IDC_Z_SAVE_PROTOCOL = 1027,
    IDC_Z_WAVE_GROUP = 1039,
    IDC_Z_HINT = 1049,
    IDC_Z_INSTRUCTIONS = 1050,
    IDC_Z_DEVICE_LIST = 3002,
    IDC_Z_WAVE_VIEW = 100,
};

// Resource ids of the icon and the pictures: the logo and the sensor strip's three images.
enum ZintraResource : int {
    IDI_ZINTRA = kIconId,
    IDB_Z_LOGO = 132,
    IDB_Z_SENSORS = 134,
};

inline constexpr const char* kZintraOpen = ORV_TEXT("orv", "打开");
inline constexpr const char* kZintraClose = ORV_TEXT("orv", "关闭");
inline constexpr const char* kZintraNoPort = ORV_TEXT("orv", "请选择通信端口号!");
inline constexpr const char* kZintraBadBaud = ORV_TEXT("orv", "请输入正确的波特率!");
std::span<const ControlEntry> ZintraControls();

// The hint line in blue, the instructions in red.
inline constexpr TextColour kZintraTextColours[] = {{IDC_Z_HINT, 0, 0, 255},
                                                    {IDC_Z_INSTRUCTIONS, 255, 0, 0}};

}  // namespace orv
