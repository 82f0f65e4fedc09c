#pragma once

#include "platform/texts.h"
#include "ui/dialog_controls.h"
// Resource ids of the pulse demo dialog's controls, and its fixed texts.
namespace orv {

// Values must stay distinct, since OnSelChange and Choose tell the lists apart by id alone. The
// enum is unscoped so that an id passes as the view's plain int.
enum KestrowId : int {
    IDC_BAUD = 1001,
    IDC_OPEN = 1002,
    IDC_PORT = 1003,
    IDC_GAIN = 1004,
    IDC_GAIN_SPIN = 1005,
    IDC_BASELINE = 1006,
    IDC_BASELINE_SPIN = 1007,
    IDC_SERIAL_BTN = 1008,
    IDC_SERIAL = 1009,
    IDC_RATE = 1011,
    IDC_AUTO_STOP = 1012,
    IDC_WRIST_PIC = 1013,
    IDC_SPIN_SPARE = 1015,
    IDC_EXIT = 1016,
    IDC_START = 1017,
    IDC_STOP = 1018,
    IDC_PIC_CAPTION = 1019,
    IDC_AUTO_GAIN = 1020,
    IDC_FILTER = 1021,
    IDC_RECORD = 1022,
    IDC_DEVICE = 1023,
    IDC_WAVE_FRAME = 1024,
    IDC_WAVE_GROUP = 1039,
    IDC_HINT = 1049,
    IDC_INSTRUCTIONS = 1050,
    IDC_FINGER_PIC = 1150,
    IDC_WAVE_VIEW = 100,
};

// Resource ids of the icon and the pictures.
enum KestrowResource : int {
    IDI_KESTROW = kIconId,
    IDB_WRIST = 131,
    IDB_BANNER = 132,
    IDB_FINGER = 133,
};

inline constexpr const char* kAppName = "Kestrow";
inline constexpr const char* kTextOpen = ORV_TEXT("orv", "打开串口");
inline constexpr const char* kTextClose = ORV_TEXT("orv", "关闭串口");
inline constexpr const char* kMsgChoosePort = ORV_TEXT("orv", "请选择串口号!");
inline constexpr const char* kMsgOpenFailed = ORV_TEXT("orv", "串口打开失败!");
inline constexpr const char* kMsgPortGone = ORV_TEXT("orv", "串口已断开!");
inline constexpr const char* kMsgRecordCreateFailed = ORV_TEXT("orv", "录存文件创建失败!");
inline constexpr const char* kMsgRecordWriteFailed =
    ORV_TEXT("orv", "录存文件写入失败，录存已停止!");
// The save prompt was up for longer than the samples held for it can cover.
inline constexpr const char* kMsgRecordHeldOverflow =
    ORV_TEXT("orv", "选择录存文件期间采样过多，最后的部分采样未录存!");
inline constexpr const char* kCaptionWrist = ORV_TEXT("orv", "Orvane系列");
inline constexpr const char* kCaptionFinger = ORV_TEXT("orv", "Orv红外脉搏");
inline constexpr const char* kPicCaptionWrist = ORV_TEXT("orv", "传感器位置示意");
inline constexpr const char* kPicCaptionFinger = ORV_TEXT("orv", "传感器固定示意");
inline constexpr const char* kHintStarting = ORV_TEXT("orv", "开始采集数据......");
inline constexpr const char* kHintStopped = ORV_TEXT("orv", "监测过程被终止!");
// The system-menu item that shows the robust pulse-rate estimate in the PR text.
inline constexpr const char* kMenuRobustRate = ORV_TEXT("orv", "稳健脉率");
// The system-menu item that shows the last minute's RMSSD and SDNN in the wave view.
inline constexpr const char* kMenuHrv = ORV_TEXT("orv", "心率变异性");
inline constexpr const char* kInstructionsWrist =
    ORV_TEXT("orv",
             "测试要领：\n\n1. 请将传感器圆盘对准手腕桡动脉搏动最强处，用腕带固定好；\n\n2. "
             "将手臂平放在桌面上，使手腕与心脏保持在同一水平面上；\n\n3. "
             "监测过程中请保持呼吸平稳、心情放松，不要说话、动作。\n\n");
inline constexpr const char* kInstructionsFinger =
    ORV_TEXT("orv",
             "测试要领：\n\n1. 将指夹张开，夹住食指或中指，如图，指甲盖与引线在同一面；\n\n2. "
             "被测者保持心情平静，不说话、不动作。\n\n");

}  // namespace orv
