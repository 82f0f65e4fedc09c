/*
 * Turns a sensor's record into the texts and image its list entry and detail view show, and maps
 * navigation keys to a list index. Nothing is kept between calls: the caller passes the record and
 * the current time, and silence is worked out afresh for each item.
 */
#include "zintra/device_list.h"

#include <cstdio>

#include "platform/texts.h"

namespace orv {

// A sensor is named by this word and its address: 传感器_1A.
constexpr const char* kSensorWord = ORV_TEXT("orv", "传感器");
constexpr const char* kWaveWord = ORV_TEXT("orv", "采样波形");

// A lastFrameTime of 0 counts as no frame yet, so such a sensor is not silent however late it is.
bool IsSilent(const SensorDev& d, Tick now) {
    return d.lastFrameTime != 0 && now - d.lastFrameTime > kSilentAfterMs;
}

bool IsOffline(const SensorDev& d, Tick now) {
    return d.lastFrameTime != 0 && now - d.lastFrameTime > kOfflineAfterMs;
}

DeviceItem DeviceItemText(const SensorDev& d, Tick now) {
    DeviceItem item;
    item.addr = d.addr;
    item.silent = IsSilent(d, now);
    if (item.silent) {
        item.image = kImageSensorFaded;
        std::snprintf(item.text, sizeof item.text, "%s_%02X\n[--]", Tr(kSensorWord), d.addr);
    } else {
        item.image = kImageSensor;
        // Address 0x1A with battery 87 ends in _1A, then [87%] on a second line.
        std::snprintf(item.text, sizeof item.text, "%s_%02X\n[%d%c]", Tr(kSensorWord), d.addr,
                      d.battery, '%');
    }
    return item;
}

DeviceDetails DetailTexts(const SensorDev& d) {
    DeviceDetails f;
    // The address is decimal here but hexadecimal in the list and caption: 0x1A reads 26.
    std::snprintf(f.addr, sizeof f.addr, "%d", d.addr);
    std::snprintf(f.interval, sizeof f.interval, "%d", d.lastInterval);
    std::snprintf(f.rateText, sizeof f.rateText, "%s", d.rateText);
    std::snprintf(f.gain, sizeof f.gain, "%d", d.gain);
    std::snprintf(f.battery, sizeof f.battery, "%d%c", d.battery, '%');
    return f;
}

void WaveCaption(int addr, char (&out)[64]) {
    std::snprintf(out, sizeof out, "%s[%s_%02X]", Tr(kWaveWord), Tr(kSensorWord), addr);
}

int KeyNavigationIndex(int vk, int index, int count) {
    switch (vk) {
        case kVkPageUp:
        case kVkHome:
            index = 0;
            break;
        case kVkPageDown:
        case kVkEnd:
            index = count - 1;
            break;
        case kVkLeft:
        case kVkUp:
            index -= 1;
            break;
        case kVkRight:
        case kVkDown:
            index += 1;
            break;
        default:
            break;
    }
    if (index < 0) index = 0;
    // This check comes last, so an empty list yields -1 for every key; otherwise the result stays
    // within 0 to count - 1.
    if (index >= count) index = count - 1;
    return index;
}

}  // namespace orv
