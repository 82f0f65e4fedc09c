#pragma once
// Frames of the wireless receiver: F0 C0, four header bytes, N (0..80), N sample bytes and a
// checksum byte; N + 8 bytes in all. The assembler checks the sync pair and N only.
#include <array>
#include <cstdint>
#include <cstring>

#include "wireless/engine/byte_ring.h"

namespace orv {

constexpr int kFrameBufferSize = 1024;
constexpr int kMinFrame = 8;
constexpr int kMaxSampleBytes = 80;

// Where a frame's fields stand: F0 C0, address, gain, battery, an unused byte, n, the n
// sample bytes, checksum.
constexpr int kFrameAddrByte = 2;
constexpr int kFrameGainByte = 3;
constexpr int kFrameBatteryByte = 4;
constexpr int kFrameCountByte = 6;
constexpr int kFrameFirstSample = 7;

// Sum of the bytes modulo 256; 0 for null data or a length of 0 or less.
std::uint8_t CheckSum(const std::uint8_t* data, int length);

// Whether an assembled frame may be used: its length agrees with its sample count and its
// checksum (the sum of every byte before it) holds. The assembler checks neither.
bool IsIntact(const std::uint8_t* frame, int length);

// Cuts every complete frame out of ring and calls deliver(const uint8_t* frame, int length) for
// each, in stream order. frame is a 1024-byte buffer holding the frame followed by zero bytes,
// valid only during the call. Noise is dropped a byte at a time until F0 C0 lines up; a header
// with N above 80 waits for N + 8 bytes and then costs its two sync bytes.
template <class Deliver>
void AssembleFrames(ByteRing& ring, Deliver&& deliver) {
    std::array<std::uint8_t, kFrameBufferSize> frame;
    int dirty = kFrameBufferSize;  // bytes of frame that may be nonzero
    for (;;) {
        const int count = ring.Count();
        if (count < kMinFrame) return;
        if (ring.PeekAt(0) != 0xF0 || ring.PeekAt(1) != 0xC0) {
            ring.Skip(1);
            continue;
        }
        const int n = ring.PeekAt(6);
        if (count < n + kMinFrame) return;
        if (n > kMaxSampleBytes) {
            ring.Skip(2);
            continue;
        }
        const int length = n + kMinFrame;
        // Everything past the previous frame is still zero, so only that much needs clearing.
        std::memset(frame.data(), 0, static_cast<size_t>(dirty));
        ring.Pop(frame.data(), length);
        dirty = length;
        deliver(static_cast<const std::uint8_t*>(frame.data()), length);
    }
}

}  // namespace orv
