/*
 * Checks how one sensor record and a given time become what the user reads: item text and icon,
 * offline state, caption and detail fields, and how keys move through the list. Times are passed
 * in as plain numbers, so the 10 s and 30 s limits are tested to the millisecond without waiting.
 */
#include "zintra/device_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv {
namespace {

SensorDev Heard(int addr, int battery, Tick at) {
    SensorDev d;
    d.addr = addr;
    d.battery = battery;
    d.gain = 3;
    d.lastInterval = 21;
    d.lastFrameTime = at;
    std::strcpy(d.rateText, "20(50.2f/s)");
    return d;
}

TEST(DeviceList, ItemShowsAddressAndBatteryUntilTheSensorFallsSilent) {
    const SensorDev d = Heard(0x1A, 85, 100000);
    struct Case {
        Tick now;
        const char* text;
        int image;
    };
    const Case cases[] = {
        {100000, "传感器_1A\n[85%]", kImageSensor},
        {110000, "传感器_1A\n[85%]", kImageSensor},  // exactly 10 s: not yet silent
        {110001, "传感器_1A\n[--]", kImageSensorFaded},
    };
    for (const Case& c : cases) {
        const DeviceItem item = DeviceItemText(d, c.now);
        EXPECT_STREQ(item.text, c.text) << c.now;
        EXPECT_EQ(item.image, c.image) << c.now;
        EXPECT_EQ(item.addr, 0x1A);
    }
    // Silence is measured by unsigned difference, across the clock's wrap too.
    EXPECT_TRUE(IsSilent(Heard(1, 50, 0xFFFFF000u), 0x2000u));
    // A last frame time of 0 stands for never heard, so the 50000 ms difference does not count as
    // silence.
    EXPECT_FALSE(IsSilent(Heard(1, 50, 0), 50000));  // never heard
}

TEST(DeviceList, OfflineMeansMoreThanThirtySecondsUnheard) {
    const SensorDev d = Heard(2, 50, 1000);
    // 31000 - 1000 is exactly 30000 ms, still online; one millisecond more is offline.
    EXPECT_FALSE(IsOffline(d, 31000));
    EXPECT_TRUE(IsOffline(d, 31001));
}

TEST(DeviceList, CaptionAndDetailFieldsNameTheShownSensor) {
    char caption[64];
    WaveCaption(0x1A, caption);
    EXPECT_STREQ(caption, "采样波形[传感器_1A]");

    const DeviceDetails f = DetailTexts(Heard(0x1A, 85, 5));
    // The caption gives the address in hex, the field in decimal: 0x1A is 26.
    EXPECT_STREQ(f.addr, "26");
    EXPECT_STREQ(f.interval, "21");
    EXPECT_STREQ(f.rateText, "20(50.2f/s)");
    EXPECT_STREQ(f.gain, "3");
    EXPECT_STREQ(f.battery, "85%");
}

TEST(DeviceList, KeysMoveTheShownItemAndClampToTheList) {
    struct Case {
        int vk, index, count, expected;
    };
    // An empty list gives -1 for every key tried. With nothing shown (-1), Down and a letter lead
    // to item 0; otherwise a letter leaves the index alone.
    const Case cases[] = {
        {kVkHome, -1, 0, -1}, {kVkPageUp, 2, 0, -1}, {'A', -1, 0, -1},        {kVkHome, 3, 5, 0},
        {kVkPageUp, 3, 5, 0}, {kVkEnd, 1, 5, 4},     {kVkPageDown, -1, 5, 4}, {kVkUp, 0, 5, 0},
        {kVkLeft, 3, 5, 2},   {kVkDown, 4, 5, 4},    {kVkRight, 1, 5, 2},     {kVkDown, -1, 5, 0},
        {'A', -1, 5, 0},      {'A', 3, 5, 3},        {kVkEnd, -1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyNavigationIndex(c.vk, c.index, c.count), c.expected)
            << "key " << c.vk << " from " << c.index << " of " << c.count;
}

}  // namespace
}  // namespace orv
