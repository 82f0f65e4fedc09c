#pragma once
// The pulse sensor's byte stream: command replies mixed with 8-bit or 16-bit samples, with no
// frame markers. The decoder keeps the received bytes in a ring and hands out one item at a time.
// Single-threaded: it lives in the pulse demo's dialog and runs on its thread.
#include <array>
#include <cstdint>

namespace orv {

// Received bytes waiting to be decoded. Empty when read equals write: at most 1023 unread bytes.
class RecvRing {
  public:
    static constexpr int kSize = 1024;

    int read = 0;
    int write = 0;

    int Count() const { return write >= read ? write - read : write - read + kSize; }
    int FreeRoom() const { return kSize - 1 - Count(); }
    // Appends at most FreeRoom() bytes and returns how many it took: unread bytes are never
    // overwritten, so a caller with more feeds the rest after draining. Null data appends nothing.
    int PushBytes(const std::uint8_t* data, int n);
    std::uint8_t PeekAt(int k) const { return storage_[static_cast<unsigned>(read + k) % kSize]; }
    void Skip(int n) { read = (read + n) % kSize; }

  private:
    std::array<std::uint8_t, kSize> storage_{};
};

// One thing cut out of the stream.
struct SensorItem {
    enum class Kind { None, Reply, Sample };
    Kind kind = Kind::None;
    std::uint8_t code = 0;     // reply code '1'..'7'
    std::uint16_t sample = 0;  // raw sample 0..255 or 0..511
};

// Decoder state of the pulse demo. A reply is a space (0x20) and a code byte '1'..'7';
// the serial-number reply 20 31 s0 s1 s2 s3 selects 16-bit samples when s3 >= 0x20.
class CSensorDecoder {
  public:
    RecvRing recvRing;
    bool is16Bit = false;
    std::uint8_t pendingCmd = 0;  // code of the last command sent, 0 = none
    int cmdCount = 0;             // commands sent since the last recognised reply
    std::array<std::uint8_t, 4> serialNo{};

    int PushBytes(const std::uint8_t* data, int n) { return recvRing.PushBytes(data, n); }
    // The next reply or sample, or None when the bytes for the next step have not all arrived.
    SensorItem NextItem();
};

}  // namespace orv
