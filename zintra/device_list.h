#pragma once
// Rules of the sensor icon strip and the detail fields, without any widget: item texts and
// images, the wave caption, the detail texts, key navigation and the silence limits.
// Pure functions; any thread.
#include "platform/clock.h"
#include "zintra/device_table.h"

namespace orv {

// A sensor unheard for longer than this is drawn silent ("[--]", faded image).
inline constexpr Tick kSilentAfterMs = 10000;
// With auto-clear on, a sensor unheard for longer than this is removed by the sweep...
inline constexpr Tick kOfflineAfterMs = 30000;
// ...which runs at most this often, so removal comes 30 to about 35 s after the last frame.
inline constexpr Tick kSweepPeriodMs = 5000;

// Images of the strip's image list, kDeviceImageCount pictures of kDeviceImageWidth x
// kDeviceImageHeight pixels.
enum DeviceImage : int { kImageSensor = 0, kImageSensorFaded = 1, kImageOtherSensor = 2 };
inline constexpr int kDeviceImageCount = kImageOtherSensor + 1;
inline constexpr int kDeviceImageWidth = 72;
inline constexpr int kDeviceImageHeight = 32;

// Virtual keys the strip navigates by.
enum NavKey : int {
    kVkPageUp = 0x21,
    kVkPageDown = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    // Any key but the above: no key has this code, so the key table's "any other key" applies.
    kVkOther = 0xFF,
};

// One icon of the strip, bound to its sensor by address. Texts are UTF-8.
struct DeviceItem {
    int addr = 0;
    int image = kImageSensor;
    bool silent = false;
    char text[64] = {};  // "传感器_1A\n[85%]", or "传感器_1A\n[--]" when silent
};

// The five detail fields of the shown sensor.
struct DeviceDetails {
    char addr[16] = {};      // 1009
    char interval[16] = {};  // 1011
    char rateText[64] = {};  // 1013
    char gain[16] = {};      // 1004
    char battery[16] = {};   // 1006, "85%"
};

// Heard at least once and unheard for more than kSilentAfterMs at now.
bool IsSilent(const SensorDev& d, Tick now);
// Heard at least once and unheard for more than kOfflineAfterMs at now.
bool IsOffline(const SensorDev& d, Tick now);

DeviceItem DeviceItemText(const SensorDev& d, Tick now);
DeviceDetails DetailTexts(const SensorDev& d);
// "采样波形[传感器_1A]": the group box caption naming the shown sensor.
void WaveCaption(int addr, char (&out)[64]);

// The item to show after key vk, from the selected index (-1 for none) among count items;
// -1 when there is no item to show.
int KeyNavigationIndex(int vk, int index, int count);

}  // namespace orv
