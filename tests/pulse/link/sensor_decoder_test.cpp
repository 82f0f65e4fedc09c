/*
 * Feeds byte sequences to the decoder and compares what comes out, replies and samples in one
 * ordered list. PushBytes fills the ring and NextItem empties it until it reports None; bytes that
 * cannot be decided yet stay in the ring for the next push. How a byte is read depends on the
 * sample width, the pending command and the command count, which the tests set directly and which
 * a reply can change in mid-stream.
 */
#include "pulse/link/sensor_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/trace.h"

namespace orv {
namespace {

// Items written compactly: "R3" for reply '3', a number for a sample.
std::vector<std::string> Drain(CSensorDecoder& d) {
    std::vector<std::string> items;
    // None can also mean that the decoder is waiting for more bytes, so the ring need not be empty
    // afterwards.
    for (SensorItem it = d.NextItem(); it.kind != SensorItem::Kind::None; it = d.NextItem()) {
        if (it.kind == SensorItem::Kind::Reply)
            items.push_back(std::string("R") + char(it.code));
        else
            items.push_back(std::to_string(it.sample));
    }
    return items;
}

std::vector<std::string> Feed(CSensorDecoder& d, std::vector<std::uint8_t> bytes) {
    // The push must take every byte, so Feed suits only input that fits the ring's free room.
    EXPECT_EQ(d.PushBytes(bytes.data(), static_cast<int>(bytes.size())), int(bytes.size()));
    return Drain(d);
}

using V = std::vector<std::string>;

struct StreamCase {
    const char* name;
    bool is16Bit;
    std::uint8_t pendingCmd;
    int cmdCount;
    std::vector<std::uint8_t> bytes;
    V items;
    int leftInRing;
};

TEST(SensorDecoder, StreamTable) {
    // In the 16-bit rows, 0x05 0x01 is 1 * 256 + 5 = 261. A high byte of 2 is refused, so 0x05 is
    // dropped and reading resumes at 0x02 0x01, which is 258. In the 8-bit rows a pending command
    // holds back a last single byte, but in 7, 0x20, 0x33, 9 the reply ends the wait first, so the
    // 9 comes out.
    const StreamCase cases[] = {
        {"8-bit, nothing pending: a reply's bytes are samples",
         0,
         0,
         0,
         {0x20, 0x32},
         {"32", "50"},
         0},
        {"8-bit pending: the last single byte waits",
         0,
         '3',
         1,
         {7, 0x20, 0x38, 5},
         {"7", "32", "56"},
         1},
        {"8-bit pending: a reply is no sample", 0, '3', 1, {7, 0x20, 0x33, 9}, {"7", "R3", "9"}, 0},
        {"8-bit, count only: replies seen, one byte a step",
         0,
         0,
         1,
         {0x20, 0x35, 4},
         {"R5", "4"},
         0},
        {"8-bit, count only: a lone space is a sample", 0, 0, 1, {0x20}, {"32"}, 0},
        {"16-bit: low byte first", 1, 0, 0, {0x05, 0x01, 0xFF, 0x00}, {"261", "255"}, 0},
        {"16-bit: bad high byte dropped", 1, 0, 0, {0x05, 0x02, 0x01}, {"258"}, 0},
        {"16-bit pending: stray space dropped", 1, '4', 1, {0x20, 0x00, 0x01}, {"256"}, 0},
        {"16-bit pending: reply between samples",
         1,
         '4',
         1,
         {0x10, 0x01, 0x20, 0x34, 0x11, 0x00},
         {"272", "R4", "17"},
         0},
        {"20 36 is taken without effect", 0, '2', 1, {0x20, 0x36, 0x20, 0x32, 5}, {"R2", "5"}, 0},
    };
    for (const auto& c : cases) {
        // A fresh decoder for each row, so that no bytes or flags carry over.
        CSensorDecoder d;
        d.is16Bit = c.is16Bit;
        d.pendingCmd = c.pendingCmd;
        d.cmdCount = c.cmdCount;
        EXPECT_EQ(Feed(d, c.bytes), c.items) << c.name;
        EXPECT_EQ(d.recvRing.Count(), c.leftInRing) << c.name;
    }
}

TEST(SensorDecoder, ReplyClearsTheWaitButSixDoesNot) {
    CSensorDecoder d;
    d.pendingCmd = '4';
    d.cmdCount = 2;
    Feed(d, {0x20, 0x36});
    EXPECT_EQ(d.pendingCmd, '4');
    EXPECT_EQ(d.cmdCount, 2);
    Feed(d, {0x20, 0x34});
    EXPECT_EQ(d.pendingCmd, 0);
    EXPECT_EQ(d.cmdCount, 0);
}

TEST(SensorDecoder, SerialNumberSelectsSampleMode) {
    CSensorDecoder d;
    d.pendingCmd = '1';
    d.cmdCount = 1;
    EXPECT_EQ(Feed(d, {0x20, 0x31, 0x78, 0x56, 0x34, 0x12}), V{"R1"});
    EXPECT_EQ(d.serialNo, (std::array<std::uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_FALSE(d.is16Bit);
    // The first reply cleared the wait. Without a new one, these 8-bit bytes would be read as
    // samples.
    d.pendingCmd = '1';
    // The switch to 16-bit takes effect at once: 0x05 0x01, behind the reply in the same push, is
    // one sample.
    EXPECT_EQ(Feed(d, {0x20, 0x31, 0, 0, 0, 0x20, 0x05, 0x01}), (V{"R1", "261"}));
    EXPECT_TRUE(d.is16Bit);
}

TEST(SensorDecoder, SplitSerialNumberWaitsWhole) {
    CSensorDecoder d;
    d.pendingCmd = '1';
    d.cmdCount = 1;
    EXPECT_TRUE(Feed(d, {0x20, 0x31, 0x78}).empty());
    // The two leading bytes stay in the ring with the partial number, so the reply is decoded
    // whole once the other three arrive.
    EXPECT_EQ(d.recvRing.Count(), 3);
    EXPECT_EQ(Feed(d, {0x56, 0x34, 0x12}), V{"R1"});
    EXPECT_EQ(d.serialNo[3], 0x12);
}

TEST(SensorDecoder, ResyncTracesEachDroppedByte) {
    TraceCapture capture;
    CSensorDecoder d;
    d.is16Bit = true;
    // 0x05 0x02 and then 0x02 0x03 have a bad high byte, so one byte is dropped each time. 0x03
    // 0x00 gives 3, and the final 0x01 waits for its partner.
    EXPECT_EQ(Feed(d, {0x05, 0x02, 0x03, 0x00, 0x01}), V{"3"});
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"filter first one\n", "filter first one\n"}));
    EXPECT_EQ(d.recvRing.Count(), 1);
}

TEST(SensorDecoder, PushTakesNoMoreThanTheFreeRoom) {
    CSensorDecoder d;
    std::vector<std::uint8_t> big(1500);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
    const int first = d.PushBytes(big.data(), 1500);
    // The empty ring takes 1023 of the 1500 bytes; the other 477 fit only after draining.
    EXPECT_EQ(first, 1023);
    EXPECT_EQ(d.PushBytes(big.data() + first, 10), 0);  // full: unread bytes are kept
    std::vector<std::string> all = Drain(d);
    const int second = d.PushBytes(big.data() + first, 1500 - first);
    EXPECT_EQ(second, 1500 - first);
    for (auto& s : Drain(d)) all.push_back(s);
    ASSERT_EQ(all.size(), 1500u);
    // Byte i holds i % 256, so a lost or repeated byte shows up at its position.
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], std::to_string(i % 256));
}

TEST(SensorDecoder, NullDataAppendsNothing) {
    CSensorDecoder d;
    EXPECT_EQ(d.PushBytes(nullptr, 5), 0);
    EXPECT_EQ(d.recvRing.Count(), 0);
}

}  // namespace
}  // namespace orv
