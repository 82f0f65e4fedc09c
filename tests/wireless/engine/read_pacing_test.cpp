#include "wireless/engine/read_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

constexpr std::int64_t kMs = 1000000;
// 115200 baud, 8N1: 86,806 ns a byte, 11.52 bytes a millisecond.
const int kByteNs = ReadPacing::ByteNanos(115200, 8, 'n', 1);

struct Piece {
    int offset;
    int count;
    Tick stamp;
    bool operator==(const Piece&) const = default;
};

// One read of count bytes at nowNs (the stamp clock reads nowNs in whole milliseconds).
std::vector<Piece> Read(ReadPacing& p, int count, std::int64_t nowNs, bool rested) {
    std::vector<Piece> pieces;
    p.Time(count, nowNs, static_cast<Tick>(nowNs / kMs), rested,
           [&](int offset, int n, Tick stamp) {
               pieces.push_back({offset, n, stamp});
           });
    return pieces;
}

TEST(ReadPacing, ByteTimeFollowsBaudAndFraming) {
    EXPECT_EQ(kByteNs, 86806);
    EXPECT_EQ(ReadPacing::ByteNanos(9600, 7, 'e', 2), 1145833);  // 11 bits
    EXPECT_EQ(ReadPacing::ByteNanos(0, 8, 'n', 1), 0);
}

// A frame read as soon as it came is timed by now; bytes read together are timed back by the
// line's pace, but never before the previous read, and stamps never go back.
TEST(ReadPacing, BytesAreTimedBackFromNowButNotBeforeThePreviousRead) {
    ReadPacing p(kByteNs, 1024);
    EXPECT_EQ(Read(p, 28, 1000 * kMs, false),
              (std::vector<Piece>{{0, 10, 998}, {10, 12, 999}, {22, 6, 1000}}));
    // 40 bytes 1.5 ms later: a line cannot bring them in that time, so the first ones take the
    // previous read's time.
    const std::vector<Piece> late = Read(p, 40, 1000 * kMs + 1500000, false);
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(late.front().stamp, 1000u);
    EXPECT_EQ(late.back().stamp, 1001u);
    int covered = 0;
    for (const Piece& piece : late) {
        EXPECT_EQ(piece.offset, covered);
        covered += piece.count;
    }
    EXPECT_EQ(covered, 40);
}

// The reader rests only while the line is nearly saturated, and a stream read after a rest is
// timed on from the previous read, so a saturated line comes out exactly.
TEST(ReadPacing, RestsOnlyOnANearlySaturatedLineAndTimesTheStreamAcrossTheRest) {
    ReadPacing p(kByteNs, 1024);
    std::int64_t now = 5000 * kMs;
    // Frames of 28 bytes every 5 ms: about half the line. No rest.
    for (int i = 0; i < 40; ++i) {
        Read(p, 28, now += 5 * kMs, false);
        EXPECT_EQ(p.RestMs(), 0) << i;
    }
    // The line saturates: reads of 46 bytes every 4 ms (11.5 bytes a millisecond).
    int rests = 0;
    for (int i = 0; i < 60; ++i) {
        const bool rested = p.RestMs() > 0;
        rests += rested ? 1 : 0;
        const std::vector<Piece> pieces = Read(p, 46, now += 4 * kMs, rested);
        // Each millisecond's bytes carry that millisecond, the last ones now.
        EXPECT_EQ(pieces.back().stamp, static_cast<Tick>(now / kMs)) << i;
        EXPECT_GE(pieces.size(), 4u) << i;
    }
    EXPECT_GT(rests, 40);  // from when the smoothed use passes 85 %
    EXPECT_EQ(p.RestMs(), ReadPacing::kPauseMs);
    // The stream stops 1 ms into a rest: the 12 bytes read afterwards are timed on from the
    // previous read, not from now.
    const std::vector<Piece> last = Read(p, 12, now + 4 * kMs, true);
    EXPECT_EQ(last.back().stamp, static_cast<Tick>(now / kMs) + 1);
    // A quiet line ends the resting.
    Read(p, 28, now + 400 * kMs, false);
    EXPECT_EQ(p.RestMs(), 0);
}

// A USB receiver is not held to its nominal baud: every address at 50 frames a second brings
// 153.6 bytes a millisecond, thirteen times 115200 baud. Read after each rest, every frame is
// still timed within a millisecond of its arrival.
TEST(ReadPacing, AStreamFasterThanTheBaudIsTimedEvenlyThroughTheRest) {
    ReadPacing p(kByteNs, 1024);
    constexpr double kBytesPerMs = 153.6;
    std::int64_t now = 7000 * kMs;
    double arrived = 0;  // bytes of the stream up to now
    int checked = 0;
    for (int i = 0; i < 200; ++i) {
        const bool rested = p.RestMs() > 0;
        const std::int64_t step = rested ? p.RestMs() * kMs : kMs;
        const double firstByte = arrived;
        arrived += kBytesPerMs * static_cast<double>(step) / kMs;
        const int count = static_cast<int>(arrived) - static_cast<int>(firstByte);
        now += step;
        for (const Piece& piece : Read(p, count, now, rested)) {
            if (i < 50) continue;  // the first reads, before the rests begin
            // The last byte of the piece came when the stream had brought it.
            const double lastByte = static_cast<int>(firstByte) + piece.offset + piece.count;
            const double cameMs = static_cast<double>(now / kMs) -
                                  (static_cast<int>(arrived) - lastByte) / kBytesPerMs;
            EXPECT_NEAR(static_cast<double>(piece.stamp), cameMs, 1.0) << i;
            ++checked;
        }
    }
    EXPECT_EQ(p.RestMs(), ReadPacing::kPauseMs);
    EXPECT_GT(checked, 400);
}

// A fast line rests for less, so that the staging ring never fills during a rest.
TEST(ReadPacing, RestIsShortOnAFastLineAndNoneWhenThePaceIsUnknown) {
    ReadPacing fast(ReadPacing::ByteNanos(4000000, 8, 'n', 1), 1024);
    ReadPacing unknown(0, 1024);
    std::int64_t now = 0;
    for (int i = 0; i < 50; ++i) {
        now += kMs;
        Read(fast, 400, now, fast.RestMs() > 0);
        EXPECT_EQ(Read(unknown, 400, now, false), (std::vector<Piece>{{0, 400, Tick(now / kMs)}}));
    }
    EXPECT_EQ(fast.RestMs(), 0);  // a quarter of the ring is 0.64 ms at 4 Mbaud
    EXPECT_EQ(unknown.RestMs(), 0);
}

}  // namespace
}  // namespace orv
