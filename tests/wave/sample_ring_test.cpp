/*
 * Checks a ring of samples whose positions run modulo 2048: appending moves the write position on,
 * and copying out reads from the oldest sample without using anything up.
 */
#include "wave/sample_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

TEST(SampleRing, NewRingIsEmptyWithEveryPositionAtZero) {
    SampleRing r;
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.oldest + r.write + r.gainMark + r.windowStart + r.windowEnd, 0);
}

// The distance is (to - from) modulo 2048: from 2047 to 1 is two steps across the wrap, and from 7
// back to 5 is 2048 - 2 = 2046.
TEST(SampleRing, DistanceWrapsForward) {
    EXPECT_EQ(SampleRing::Distance(5, 5), 0);
    EXPECT_EQ(SampleRing::Distance(5, 7), 2);
    EXPECT_EQ(SampleRing::Distance(2047, 1), 2);
    EXPECT_EQ(SampleRing::Distance(7, 5), 2046);
}

TEST(SampleRing, HoldsTheNewest2047AndCopiesThemOldestFirst) {
    SampleRing r;
    for (int i = 0; i < 3000; ++i) r.Append(static_cast<WaveSample>(i));
    ASSERT_EQ(r.Count(), 2047);
    std::vector<WaveSample> out(2047);
    ASSERT_TRUE(r.CopyOut(out.data(), 2047));
    EXPECT_EQ(out.front(), 3000 - 2047);
    EXPECT_EQ(out.back(), 2999);
    EXPECT_EQ(r.Count(), 2047);  // unchanged by the copy
}

// Bytes widen without a sign, so 255 stays 255 and does not become -1.
TEST(SampleRing, AppendBytesWidensLikeAppend) {
    SampleRing a, b;
    const std::uint8_t bytes[] = {0, 255, 7};
    a.AppendBytes(bytes, 3);
    for (auto v : bytes) b.Append(v);
    std::vector<WaveSample> x(3), y(3);
    a.CopyOut(x.data(), 3);
    b.CopyOut(y.data(), 3);
    EXPECT_EQ(x, y);
    EXPECT_EQ(x[1], 255);
}

TEST(SampleRing, CopyOutWithoutBufferOrCountFails) {
    SampleRing r;
    r.Append(1);
    WaveSample v = 9;
    EXPECT_FALSE(r.CopyOut(nullptr, 1));
    EXPECT_FALSE(r.CopyOut(&v, 0));
    EXPECT_EQ(v, 9);
}

}  // namespace
}  // namespace orv
