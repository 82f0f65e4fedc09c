/*
 * Holds the dialog's controls as one constant table and hands it out as a read-only view. Each row
 * gives an id, a kind, a text, then left, top, width and height, with optional flags and a picture
 * id after them. The wave frame, for example, spans 4 to 557 across and 81 to 257 down, inside its
 * group's 2 to 559 and 67 to 259. Groups, labels and pictures that share the id -1 cannot be told
 * apart by id, so a control the core must reach needs its own. List choices are one string split
 * by "|".
 */
#include "zintra/zintra_layout.h"

#include "platform/texts.h"

namespace orv {
namespace {

using K = ControlKind;

// Template order, but group boxes first so that they lie beneath the controls they frame.
constexpr ControlEntry kControls[] = {
    {IDC_Z_WAVE_GROUP, K::Group, ORV_TEXT("orv", "采样波形"), 2, 67, 557, 192},
    {-1, K::Group, ORV_TEXT("orv", "通信控制"), 2, 274, 245, 52},
    {-1, K::Group, ORV_TEXT("orv", "设备信息"), 252, 274, 306, 52},
    {IDC_Z_START, K::Button, ORV_TEXT("orv", "开始采样"), 257, 327, 40, 18, true, true},
    {IDC_Z_STOP, K::Button, ORV_TEXT("orv", "停止采样"), 307, 327, 40, 18, true, true},
    {IDC_Z_EXIT, K::Button, ORV_TEXT("orv", "退 出"), 489, 333, 50, 18},
    {IDC_Z_WAVE_FRAME, K::Frame, "", 4, 81, 553, 176},
    {IDC_Z_HINT, K::Label, ORV_TEXT("orv", "提示信息1"), 7, 261, 245, 10},
    {IDC_Z_INSTRUCTIONS, K::Label, ORV_TEXT("orv", "测试要领："), 221, 343, 215, 12, true},
    {IDC_Z_OPEN, K::Button, kZintraOpen, 98, 288, 40, 18},
    {IDC_Z_PORT, K::DropList,
     "COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|COM9|COM10|COM11|COM12|COM13|COM14|COM15|COM16", 41,
     290, 50, 126},
    {-1, K::Label, ORV_TEXT("orv", "放大倍数:"), 375, 292, 35, 8},
    {-1, K::Label, ORV_TEXT("orv", "电池电量:"), 375, 310, 35, 8},
    {IDC_Z_GAIN, K::Edit, "", 412, 290, 35, 14},
    {IDC_Z_BATTERY, K::Edit, "", 412, 308, 35, 14},
    {IDC_Z_READ_ADDR, K::Button, ORV_TEXT("orv", "读设备地址"), 501, 306, 46, 15, true},
    {IDC_Z_ADDR, K::Edit, "", 297, 290, 69, 14},
    {IDC_Z_AUTO_STOP, K::Check, ORV_TEXT("orv", "自动停止"), 159, 330, 44, 9, true},
    {IDC_Z_AUTO_ADJUST, K::Check, ORV_TEXT("orv", "自动调整"), 202, 328, 44, 10, true},
    {-1, K::Picture, "", 4, 330, 151, 25, false, false, IDB_Z_LOGO},
    {-1, K::Label, ORV_TEXT("orv", "波特率:"), 10, 310, 30, 8},
    {IDC_Z_BAUD, K::DropCombo, "9600|19200|38400|57600|115200", 41, 308, 50, 158, false, true},
    {IDC_Z_FILTER, K::Check, ORV_TEXT("orv", "软件滤波"), 98, 312, 46, 8, false, true},
    {-1, K::Label, ORV_TEXT("orv", "端  口:"), 10, 292, 28, 8},
    {-1, K::Label, ORV_TEXT("orv", "设备地址:"), 260, 292, 35, 8},
    {IDC_Z_DEVICE_LIST, K::IconList, "List3", 4, 4, 553, 55, false, false, IDB_Z_SENSORS},
    {-1, K::Label, ORV_TEXT("orv", "数据间隔:"), 260, 310, 35, 8},
    {IDC_Z_INTERVAL, K::Edit, "", 297, 308, 20, 14},
    {IDC_Z_AUTO_CLEAR, K::Check, ORV_TEXT("orv", "自动清除不在线设备"), 478, 59, 83, 10},
    {IDC_Z_RATE, K::Edit, "", 318, 308, 48, 14},
    {IDC_Z_SAVE_DATA, K::Check, ORV_TEXT("orv", "保存数据"), 150, 292, 46, 10, false, true},
    {IDC_Z_SAVE_PROTOCOL, K::Check, ORV_TEXT("orv", "保存协议"), 150, 310, 46, 10, false, true},
};

}  // namespace

// The span copies nothing; it stays valid for the whole run because the table has static storage.
// Its length comes from the array, so an added row needs no count changed here.
std::span<const ControlEntry> ZintraControls() { return kControls; }

}  // namespace orv
