// Widget work waiting for the GUI thread: one state per item however many requests, one
// wake-up per batch, nothing for a request that changes nothing.
#include "zintra/zintra_pending.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "zintra/log_file.h"

namespace orv {
namespace {

// The text joins the address in hex and the battery, so Item(1, 80) reads "01 80" and Item(10, 5)
// reads "0A 5". A new battery value alone is therefore enough to change an item's text.
DeviceItem Item(int addr, int battery, int image = kImageSensor) {
    DeviceItem item;
    item.addr = addr;
    item.image = image;
    std::snprintf(item.text, sizeof item.text, "%02X %d", addr, battery);
    return item;
}

// The address is the same each time, so two results differ only in their interval. snprintf cuts
// an overlong interval instead of writing past the field.
DeviceDetails Fields(const char* interval) {
    DeviceDetails f;
    std::snprintf(f.addr, sizeof f.addr, "26");
    std::snprintf(f.interval, sizeof f.interval, "%s", interval);
    return f;
}

TEST(PendingView, ManyRequestsWakeOnceAndLeaveTheLatestStatePerItem) {
    CPendingView pending;
    ViewBatch batch;
    EXPECT_TRUE(pending.Insert(Item(1, 80)));
    EXPECT_FALSE(pending.Insert(Item(2, 70)));
    // Each round changes the waiting state, yet every call returns false because the first Insert
    // already asked for the wake-up. The last round has battery 9999, which leaves "01 99" in the
    // strip (9999 % 100) and "9999" in the details.
    for (int battery = 0; battery < 10000; ++battery) {
        EXPECT_FALSE(pending.Update(Item(1, battery % 100)));
        EXPECT_FALSE(pending.Details(Fields(std::to_string(battery).c_str())));
    }
    pending.Take(batch);
    ASSERT_TRUE(batch.stripChanged);
    EXPECT_TRUE(batch.orderChanged);
    ASSERT_EQ(batch.strip.size(), 2u);
    EXPECT_STREQ(batch.strip[0].item.text, "01 99");
    EXPECT_STREQ(batch.strip[1].item.text, "02 70");
    EXPECT_TRUE(batch.details);
    EXPECT_STREQ(batch.fields.interval, "9999");

    // Nothing waits now; the next change wakes again.
    pending.Take(batch);
    // The same batch object is filled again, so Take has to reset the flags left from the round
    // before.
    EXPECT_FALSE(batch.stripChanged || batch.details || batch.show);
    EXPECT_TRUE(pending.Update(Item(2, 69)));
    pending.Take(batch);
    EXPECT_FALSE(batch.orderChanged);
    // The change flags belong to single items: item 1 is still listed but unmarked, and item 2 is
    // marked for its text only.
    EXPECT_FALSE(batch.strip[0].textChanged);
    EXPECT_TRUE(batch.strip[1].textChanged);
    EXPECT_FALSE(batch.strip[1].imageChanged);
}

TEST(PendingView, RequestsThatChangeNothingAreNotWork) {
    CPendingView pending;
    ViewBatch batch;
    pending.Insert(Item(1, 80));
    pending.Details(Fields("20"));
    // This Take hands over the first state, so the requests below are compared with what was
    // already delivered and not with waiting work.
    pending.Take(batch);
    EXPECT_FALSE(pending.Update(Item(1, 80)));  // same text and picture
    EXPECT_FALSE(pending.Details(Fields("20")));
    EXPECT_FALSE(pending.Update(Item(9, 50)));  // no such icon
    EXPECT_FALSE(pending.Delete(9));
    pending.Take(batch);
    EXPECT_FALSE(batch.stripChanged || batch.details);
    // Here the text stays "01 80" and only the picture differs, so a new picture must count as a
    // change by itself.
    EXPECT_TRUE(pending.Update(Item(1, 80, kImageSensorFaded)));
    pending.Take(batch);
    EXPECT_TRUE(batch.strip[0].imageChanged);
    EXPECT_FALSE(batch.strip[0].textChanged);
}

TEST(PendingView, SensorClearedAndHeardAgainGetsANewIconAtTheEnd) {
    CPendingView pending;
    ViewBatch batch;
    pending.Insert(Item(1, 80));
    pending.Insert(Item(2, 70));
    pending.Take(batch);
    // The serial is copied now because the next Take overwrites the batch.
    const std::uint32_t first = batch.strip[0].serial;
    // Both requests fall between two Takes, so the GUI sees neither alone. The address is 1 before
    // and after; only the new serial and the place at the end tell it that this is another icon.
    pending.Delete(1);
    pending.Insert(Item(1, 60));
    pending.Take(batch);
    ASSERT_EQ(batch.strip.size(), 2u);
    EXPECT_EQ(batch.strip[0].item.addr, 2);
    EXPECT_EQ(batch.strip[1].item.addr, 1);
    EXPECT_NE(batch.strip[1].serial, first);
}

TEST(PendingView, FailuresAndALostLinkAreHandedOverOnce) {
    CPendingView pending;
    ViewBatch batch;
    EXPECT_TRUE(pending.LogFailed(kProtocolLog, Status::FromErrno("write /x", 28)));
    // The log failure has already asked for the wake-up, so the lost link joins the same batch and
    // returns false.
    EXPECT_FALSE(pending.Lost(3, Status::FromErrno("reading COM4", 19)));
    pending.Take(batch);
    EXPECT_FALSE(batch.logFailed[kDataLog]);
    ASSERT_TRUE(batch.logFailed[kProtocolLog]);
    EXPECT_EQ(batch.logFailure[kProtocolLog].message(), "write /x: No space left on device");
    ASSERT_TRUE(batch.lost);
    EXPECT_EQ(batch.lostGeneration, 3);
    EXPECT_EQ(batch.lostReason.message(), "reading COM4: No such device");
    pending.Take(batch);
    EXPECT_FALSE(batch.logFailed[kProtocolLog] || batch.lost);
}

// The shown sensor's wave waits as samples to append, or as a replacement that later samples
// extend; a GUI held up for long gets the newest ring's worth.
TEST(PendingView, WaveWaitsAsTheNewestSamplesAndAReplacementStartsAfresh) {
    CPendingView pending;
    ViewBatch batch;
    std::vector<WaveSample> samples(3000);
    // Each sample's value is its own index, so the values in the batch show which samples were
    // kept.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<WaveSample>(i);
    EXPECT_TRUE(pending.AddSamples(samples.data(), 1000));
    EXPECT_FALSE(pending.AddSamples(samples.data() + 1000, 2000));
    pending.Take(batch);
    EXPECT_FALSE(batch.waveReplaced);
    ASSERT_EQ(batch.wave.size(), static_cast<size_t>(SampleRing::kCapacity));
    // Of the samples 0 to 2999 the oldest are dropped, which leaves exactly the last kCapacity of
    // them in order.
    EXPECT_EQ(batch.wave.front(), 3000 - SampleRing::kCapacity);
    EXPECT_EQ(batch.wave.back(), 2999);

    EXPECT_TRUE(pending.AddSamples(samples.data(), 5));
    // The replacement discards the five samples still waiting; 20 is then appended to 10 and 11.
    EXPECT_FALSE(pending.ReplaceSamples(samples.data() + 10, 2));
    EXPECT_FALSE(pending.AddSamples(samples.data() + 20, 1));
    pending.Take(batch);
    EXPECT_TRUE(batch.waveReplaced);
    EXPECT_EQ(batch.wave, (std::vector<WaveSample>{10, 11, 20}));

    pending.Take(batch);
    EXPECT_FALSE(batch.waveReplaced);
    EXPECT_TRUE(batch.wave.empty());
}

}  // namespace
}  // namespace orv
