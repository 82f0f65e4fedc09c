/*
 * Lays out the demo dialog as a constant table, one row per control: id, kind, text, then left,
 * top, width and height in dialog units. CKestrowDlg::BuildControls turns the rows into widgets,
 * which are afterwards reached by id, so rows with id 0 cannot be addressed that way. List entries
 * share one string, separated by '|', and their order matters because selections travel as
 * indexes: kDefaultPortIndex 2 means COM3. The gain and baseline rows use the same rectangles, as
 * do the two pictures, so showing both at once would stack them.
 */
#include "kestrow/kestrow_layout.h"

#include "kestrow/control_ids.h"
#include "platform/texts.h"

namespace orv {
namespace {

using K = ControlKind;

// Group boxes come first so that they lie beneath the controls they frame.
constexpr ControlEntry kControls[] = {
    {IDC_WAVE_GROUP, K::Group, ORV_TEXT("orv", "采样波形"), 7, 4, 330, 206},
    {0, K::Group, ORV_TEXT("orv", "提示"), 7, 212, 330, 100},
    {0, K::Group, ORV_TEXT("orv", "设备"), 343, 4, 106, 170},
    {0, K::Group, ORV_TEXT("orv", "采样设置"), 343, 176, 106, 30},
    {IDC_WAVE_FRAME, K::Frame, "", 14, 15, 316, 189},
    {IDC_HINT, K::Label, ORV_TEXT("orv", "提示信息"), 14, 224, 316, 10},
    {IDC_INSTRUCTIONS, K::Label, "", 14, 238, 316, 70},
    {0, K::Custom, kBannerText, 7, 318, 0, 0, false, false, IDB_BANNER},
    {0, K::Label, ORV_TEXT("orv", "设备选择："), 350, 16, 92, 9},
    {IDC_DEVICE, K::DropList, ORV_TEXT("orv", "Orvane系列|红外脉搏"), 350, 26, 92, 40},
    {IDC_PORT, K::DropList,
     "COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|COM9|COM10|COM11|COM12|COM13|COM14|COM15|COM16", 350,
     44, 44, 120},
    {IDC_OPEN, K::Button, kTextOpen, 398, 43, 44, 14},
    {0, K::Label, ORV_TEXT("orv", "波特率:"), 350, 63, 30, 9},
    {IDC_BAUD, K::DropCombo, "9600|19200|38400|57600|115200", 382, 61, 60, 70},
    {IDC_SERIAL_BTN, K::Button, ORV_TEXT("orv", "设备序列号"), 350, 79, 44, 14},
    {IDC_SERIAL, K::Edit, "", 398, 80, 44, 12},
    {IDC_START, K::Button, ORV_TEXT("orv", "开始采样"), 350, 98, 44, 14},
    {IDC_STOP, K::Button, ORV_TEXT("orv", "停止采样"), 398, 98, 44, 14},
    {IDC_RECORD, K::Check, ORV_TEXT("orv", "录存"), 350, 117, 44, 10},
    {IDC_FILTER, K::Check, ORV_TEXT("orv", "软件滤波"), 398, 117, 48, 10},
    {IDC_AUTO_STOP, K::Check, ORV_TEXT("orv", "自动停止"), 350, 131, 92, 10},
    {IDC_AUTO_GAIN, K::Check, ORV_TEXT("orv", "自动调整(示例)"), 350, 145, 92, 10},
    {0, K::Label, ORV_TEXT("orv", "采样频率:"), 350, 159, 36, 9, true},
    {IDC_RATE, K::DropList, "200Hz|250Hz|400Hz|500Hz", 388, 157, 54, 60, true},
    {0, K::Label, ORV_TEXT("orv", "放大倍数:"), 350, 190, 38, 9},
    {IDC_GAIN, K::Edit, "", 390, 188, 34, 12},
    {IDC_GAIN_SPIN, K::Custom, "Spin1", 424, 188, 10, 12},
    {0, K::Label, ORV_TEXT("orv", "基线位置:"), 350, 190, 38, 9, true},
    {IDC_BASELINE, K::Edit, "", 390, 188, 34, 12, true},
    {IDC_BASELINE_SPIN, K::Custom, "", 424, 188, 10, 12, true},
    {IDC_SPIN_SPARE, K::Custom, "", 436, 188, 10, 12, true},
    {IDC_PIC_CAPTION, K::Label, "Static", 343, 212, 106, 10},
    {IDC_WRIST_PIC, K::Picture, "", 343, 224, 106, 88, false, false, IDB_WRIST},
    {IDC_FINGER_PIC, K::Picture, "", 343, 224, 106, 88, false, false, IDB_FINGER},
    {IDC_EXIT, K::Button, ORV_TEXT("orv", "退 出"), 370, 326, 60, 16},
};

}  // namespace

// The span points at storage that lasts as long as the program, so callers may keep it and free
// nothing. The Qt dialog turns a Custom row with an id into a spin and the one with id 0 into the
// banner, whose pointer it then uses unchecked, so that row must stay.
std::span<const ControlEntry> KestrowControls() { return kControls; }

}  // namespace orv
