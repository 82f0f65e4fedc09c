/*
 * Checks how frames are cut out of a byte stream, together with the checksum and the ring that the
 * stream is kept in. Frame builds a valid frame, FeedChunks appends chunks to a ring and runs
 * AssembleFrames after each one, and a Collector copies what is delivered. The ring belongs to the
 * test and outlives each FeedChunks call, so unfinished bytes and the read position carry over to
 * the next; several tests use this to reach a certain position.
 */
#include "wireless/engine/frame_assembly.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Layout: F0 C0, the header, the sample count N, N samples, then the checksum of everything before
// it. The header must be four bytes long to put N at index 6, which makes a frame 8 + N bytes: two
// samples give 10.
Bytes Frame(Bytes header, Bytes samples) {
    Bytes f{0xF0, 0xC0};
    f.insert(f.end(), header.begin(), header.end());
    f.push_back(static_cast<std::uint8_t>(samples.size()));
    f.insert(f.end(), samples.begin(), samples.end());
    f.push_back(CheckSum(f.data(), static_cast<int>(f.size())));
    return f;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Collector {
    std::vector<Bytes> frames;
    bool tailZero = true;
    void operator()(const std::uint8_t* f, int length) {
        frames.emplace_back(f, f + length);
        // The buffer behind a frame must be readable up to kFrameBufferSize and zero past the
        // frame's end, so nothing of an earlier, longer frame shows through.
        for (int i = length; i < kFrameBufferSize; ++i) tailZero = tailZero && f[i] == 0;
    }
};

std::vector<Bytes> FeedChunks(ByteRing& ring, const std::vector<Bytes>& chunks,
                              std::vector<size_t>* perChunk = nullptr) {
    Collector c;
    for (const auto& chunk : chunks) {
        ring.Append(chunk.data(), static_cast<int>(chunk.size()));
        const size_t before = c.frames.size();
        // The callback has to run on c itself, not on a copy, because the frames are read from c
        // afterwards.
        AssembleFrames(ring, c);
        if (perChunk) perChunk->push_back(c.frames.size() - before);
    }
    EXPECT_TRUE(c.tailZero);
    return c.frames;
}

// The checksum is the sum of the bytes modulo 256: the first sample adds up to 0x1ED, which leaves
// 0xED, and 0xFF + 0x01 wraps to 0. A null pointer or a length of zero or less gives 0.
TEST(CheckSum, KnownAnswers) {
    const Bytes a{0xF0, 0xC0, 0x05, 0x01, 0x02, 0x03, 0x02, 0x10, 0x20};
    EXPECT_EQ(CheckSum(a.data(), 9), 0xED);
    const Bytes b{0xF0, 0xC0, 0x01, 0x02, 0x03, 0x04, 0x00};
    EXPECT_EQ(CheckSum(b.data(), 7), 0xBA);
    const std::uint8_t ff[] = {0xFF, 0x01};
    EXPECT_EQ(CheckSum(ff, 1), 0xFF);
    EXPECT_EQ(CheckSum(ff, 2), 0x00);
    EXPECT_EQ(CheckSum(nullptr, 5), 0);
    EXPECT_EQ(CheckSum(ff, 0), 0);
    EXPECT_EQ(CheckSum(ff, -1), 0);
}

TEST(AssembleFrames, ShortStreamYieldsNothingAndDropsNothing) {
    ByteRing ring(2048);
    EXPECT_TRUE(FeedChunks(ring, {{0x00, 0xF0, 0xC0, 1, 2, 3, 4}}).empty());
    // Seven bytes are one short of the smallest frame, 8 bytes with N = 0, so even the leading
    // 0x00 is still there.
    EXPECT_EQ(ring.Count(), 7);
}

TEST(AssembleFrames, NoiseBeforeAFrameIsDropped) {
    ByteRing ring(2048);
    const Bytes f = Frame({5, 1, 2, 3}, {0x10, 0x20});
    // The 0xF0 in the noise is followed by 0x00, not 0xC0, so it does not count as the start of a
    // frame.
    const auto frames = FeedChunks(ring, {Cat({{0x00, 0xF0, 0x00}, f})});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], f);
    EXPECT_EQ(ring.Count(), 0);
}

TEST(AssembleFrames, SplitFrameIsDeliveredOnceAfterSecondChunk) {
    ByteRing ring(2048);
    const Bytes f = Frame({1, 2, 3, 4}, Bytes(30, 0x55));
    // Tries every cut of the 38-byte frame, including those inside the sync pair, before N and
    // just before the checksum. The first part must never deliver anything.
    for (size_t cut = 1; cut < f.size(); ++cut) {
        std::vector<size_t> perChunk;
        const auto frames = FeedChunks(
            ring, {Bytes(f.begin(), f.begin() + long(cut)), Bytes(f.begin() + long(cut), f.end())},
            &perChunk);
        ASSERT_EQ(frames.size(), 1u) << cut;
        EXPECT_EQ(perChunk, (std::vector<size_t>{0, 1})) << cut;
        EXPECT_EQ(frames[0], f);
    }
}

TEST(AssembleFrames, TwoFramesInOneChunkComeInOrder) {
    ByteRing ring(2048);
    const Bytes a = Frame({1, 0, 0, 0}, {1}), b = Frame({2, 0, 0, 0}, {});
    EXPECT_EQ(FeedChunks(ring, {Cat({a, b})}), (std::vector<Bytes>{a, b}));
}

TEST(AssembleFrames, FrameAcrossTheRingEndComesOutContiguous) {
    ByteRing ring(2048);
    const Bytes filler = Frame({9, 0, 0, 0}, Bytes(80, 1));   // 88 bytes
    for (int i = 0; i < 23; ++i) FeedChunks(ring, {filler});  // read position at 2024
    ASSERT_EQ(ring.ReadPos(), 23 * 88);
    const Bytes f = Frame({7, 0, 0, 0}, Bytes(40, 3));
    // The 48-byte frame starts at 2024 of 2048, so half of it lies at the ring's end and half at
    // its start; the read position ends at 24.
    const auto frames = FeedChunks(ring, {f});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], f);
    EXPECT_LT(ring.ReadPos(), 40);
}

TEST(AssembleFrames, LongestFrameAndOverlongHeader) {
    ByteRing ring(2048);
    const Bytes longest = Frame({1, 1, 1, 1}, Bytes(80, 9));
    EXPECT_EQ(FeedChunks(ring, {longest}).size(), 1u);

    // N = 81 waits for 89 bytes, then costs only its sync pair: the search resumes at its third
    // byte, where a real frame starts (its header byte 2 is the outer N).
    const Bytes inner = Frame({2, 2, 81, 2}, Bytes(79, 4));  // 87 bytes
    // The inner frame ends on the same byte as the outer claim of 89, so holding back the last
    // byte leaves both unfinished and the first chunk yields nothing.
    const Bytes stream = Cat({{0xF0, 0xC0}, inner});         // 89 bytes
    std::vector<size_t> perChunk;
    const auto frames = FeedChunks(
        ring, {Bytes(stream.begin(), stream.end() - 1), Bytes(stream.end() - 1, stream.end())},
        &perChunk);
    EXPECT_EQ(perChunk, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], inner);
}

TEST(AssembleFrames, WrongChecksumIsStillDelivered) {
    ByteRing ring(2048);
    Bytes f = Frame({1, 2, 3, 4}, {5});
    // Flipping all bits is sure to change the checksum. The frame still comes out unaltered, so
    // whoever receives it has to compare the checksum.
    f.back() ^= 0xFF;
    EXPECT_EQ(FeedChunks(ring, {f}), std::vector<Bytes>{f});
}

TEST(ByteRing, PopFailsWithoutChangeAndAppendDropsOldest) {
    ByteRing ring(2048);
    // A ring of 2048 holds at most 2047 bytes; the next append pushes out the oldest one.
    for (int i = 0; i < 2047; ++i) ring.Append(static_cast<std::uint8_t>(i));
    EXPECT_EQ(ring.Count(), 2047);
    ring.Append(0xAA);
    EXPECT_EQ(ring.Count(), 2047);
    EXPECT_EQ(ring.PeekAt(0), 1);  // byte 0 dropped
    std::uint8_t out[2048];
    // Asking for one byte more than is stored fails as a whole instead of giving a part.
    EXPECT_FALSE(ring.Pop(out, 2048));
    EXPECT_EQ(ring.Count(), 2047);
    ASSERT_TRUE(ring.Pop(out, 2047));
    EXPECT_EQ(out[2046], 0xAA);
    EXPECT_EQ(ring.Count(), 0);
}

TEST(ByteRing, BlockAppendMatchesByteAppend) {
    // On top of the 1500 bytes already there, 0 and 5 fit, 2047 pushes out old bytes, and 2048 and
    // 5000 are more than the ring can hold, so only their last 2047 bytes survive. The read
    // position must match too: for 5000 it is (6500 - 2047) modulo 2048 = 357 in both rings.
    for (int n : {0, 5, 2047, 2048, 5000}) {
        ByteRing a(2048), b(2048);
        for (int i = 0; i < 1500; ++i) a.Append(1), b.Append(1);
        std::vector<std::uint8_t> data(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7);
        a.Append(data.data(), n);
        for (auto v : data) b.Append(v);
        ASSERT_EQ(a.Count(), b.Count()) << n;
        ASSERT_EQ(a.ReadPos(), b.ReadPos()) << n;
        for (int k = 0; k < a.Count(); ++k) ASSERT_EQ(a.PeekAt(k), b.PeekAt(k)) << n << " " << k;
    }
}

}  // namespace
}  // namespace orv
