/*
 * Checks the table that holds one record per sensor address, each with its own sample ring.
 * Records stay in order of arrival and are packed, so a removal shifts the later ones and changes
 * what a kept pointer refers to.
 */
#include "zintra/device_table.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DeviceTable, AddingAKnownAddressReturnsTheSameRecord) {
    CDeviceTable t;
    SensorDev* a = t.AddDevice(0x12);
    ASSERT_NE(a, nullptr);
    a->battery = 80;
    EXPECT_EQ(t.AddDevice(0x12), a);
    EXPECT_EQ(t.Size(), 1);
    EXPECT_EQ(t.FindDevice(0x12)->battery, 80);
    EXPECT_EQ(t.FindDevice(0x13), nullptr);
}

TEST(DeviceTable, NewRecordIsZeroedWithAnEmptyRing) {
    CDeviceTable t;
    const SensorDev* d = t.AddDevice(7);
    EXPECT_EQ(d->addr, 7);
    EXPECT_EQ(d->gain + d->battery + d->lastInterval + d->rateWindowFrames + d->meanInterval, 0);
    EXPECT_EQ(d->lastFrameTime + d->rateWindowStart, 0u);
    EXPECT_STREQ(d->rateText, "");
    ASSERT_NE(d->samples, nullptr);
    EXPECT_EQ(d->samples->Count(), 0);
}

TEST(DeviceTable, RingKeepsTheNewest2047) {
    CDeviceTable t;
    SensorDev* d = t.AddDevice(1);
    std::uint8_t bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    // 25 blocks of 100 make 2500 samples, more than the ring holds, so the oldest are overwritten
    // and the count stops at 2047.
    for (int k = 0; k < 25; ++k) d->samples->AppendBytes(bytes, 100);
    EXPECT_EQ(d->samples->Count(), 2047);
    WaveSample last = 0;
    // Advancing the write index by capacity - 1 goes round to the slot just before it, the newest
    // sample; every block ends in 99.
    d->samples->CopyFrom(SampleRing::Advance(d->samples->write, SampleRing::kCapacity - 1), &last,
                         1);
    EXPECT_EQ(last, 99);
}

TEST(DeviceTable, RemovingFromTheMiddleMovesLaterRecordsDownWithTheirRings) {
    CDeviceTable t;
    for (int addr : {1, 2, 3})
        t.AddDevice(addr)->samples->Append(static_cast<WaveSample>(addr * 10));
    SensorDev* second = t.FindDevice(2);
    t.RemoveDevice(2);
    ASSERT_EQ(t.Size(), 2);
    EXPECT_EQ(t.At(0).addr, 1);
    EXPECT_EQ(t.At(1).addr, 3);
    EXPECT_EQ(second->addr, 3);  // the old pointer now designates another device
    WaveSample v = 0;
    // The ring must move with its record: 30 is the sample appended for address 3.
    ASSERT_TRUE(t.At(1).samples->CopyOut(&v, 1));
    EXPECT_EQ(v, 30);
    // Removing an address that is not in the table changes nothing.
    t.RemoveDevice(9);
    EXPECT_EQ(t.Size(), 2);
}

TEST(DeviceTable, AllAddressesFitAndAReheardDeviceStartsAfresh) {
    CDeviceTable t;
    for (int addr = 0; addr < 256; ++addr) ASSERT_NE(t.AddDevice(addr), nullptr);
    t.FindDevice(5)->battery = 50;
    t.RemoveDevice(5);
    const SensorDev* again = t.AddDevice(5);
    EXPECT_EQ(again->battery, 0);
    // The other 255 records moved down to 0 to 254, so the address added again comes last, not in
    // its old place.
    EXPECT_EQ(t.At(255).addr, 5);
}

}  // namespace
}  // namespace orv
