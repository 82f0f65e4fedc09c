#pragma once
// When the bytes of one read arrived, and whether the reader rests before its next wait.
//
// A serial line brings bytes one after another, a byte time apart (start bit, data bits, parity
// and stop bits at the baud rate), and a USB receiver hands them over in packets up to a
// thousand times a second. The reader takes everything waiting whenever it wakes. While the
// line is nearly saturated (its use over the last ~50 ms above 85 %, until it drops below 70 %)
// the reader rests kPauseMs between reads instead of waking for every packet or frame, which at
// a saturated 115200 baud would be over 400 times a second; on a line with room to spare it
// wakes for every arrival, so frames are timed as they come.
//
// The bytes of one read all came after the previous read, a byte time apart, the last of them
// no later than now. After a wake-up they are timed back from now. After a rest they are timed
// on from the previous read, as a saturated line brings them: a stream that went on through the
// rest is then timed exactly, as is one that stopped during it; bytes that came in one burst
// late in the rest come out up to the rest's length early. A USB receiver (CDC-ACM) is not held
// to its nominal baud: when a rest brings more than the baud could carry, its bytes are timed
// evenly through the rest, as a steady stream at that speed brings them. A frame's arrival time
// is its last byte's, to the millisecond; stamps never go back.
//
// Plain logic without I/O; one reader thread.
#include <cstdint>

#include "platform/clock.h"

namespace orv {

class ReadPacing {
  public:
    // The longest rest; shorter on a fast line, so the rest never leaves more than a quarter of
    // the staging ring waiting.
    static constexpr int kPauseMs = 4;

    // byteNs: nanoseconds per byte on the line (0: unknown: never rests nor times back).
    ReadPacing(int byteNs, int stagingSize);

    // Nanoseconds per byte at baud with this framing (8N1 is ten bits).
    static int ByteNanos(int baud, int dataBits, char parity, int stopBits);

    // One read of count bytes: nowNs from a monotonic nanosecond clock, stamp the clock that
    // times frames (milliseconds), both read when the read returned. rested: the reader rested
    // before it (rather than waking for bytes). Calls piece(offset, n, stamp) for each run of
    // bytes with one stamp, in order, together covering all count bytes.
    template <class Piece>
    void Time(int count, std::int64_t nowNs, Tick stamp, bool rested, Piece&& piece);

    // How long to rest before waiting for bytes again, in milliseconds; 0: wait at once.
    int RestMs() const { return rest_ ? restMs_ : 0; }

  private:
    static constexpr std::int64_t kUseWindowNs = 50000000;
    // Folds a read of count bytes sinceNs after the previous one into the line's use and
    // decides whether to rest.
    void NoteUse(int count, std::int64_t sinceNs);
    // The stamp of byte index (of count) in a read, as nanoseconds before now.
    std::int64_t BeforeNowNs(int index, int count, std::int64_t sinceNs, bool rested) const;

    const int byteNs_;
    const int restMs_;
    std::int64_t lastNs_ = -1;  // when the previous read returned; -1 before the first
    Tick lastStamp_ = 0;        // the last stamp handed out
    bool stamped_ = false;
    double use_ = 0;  // the line's use, smoothed over about kUseWindowNs
    bool rest_ = false;
};

template <class Piece>
void ReadPacing::Time(int count, std::int64_t nowNs, Tick stamp, bool rested, Piece&& piece) {
    // Before the first read nothing says how long the bytes waited: they are timed back from now
    // at most by their own length on the line.
    const std::int64_t sinceNs = lastNs_ < 0 ? std::int64_t{count} * byteNs_ : nowNs - lastNs_;
    int start = 0;
    Tick startStamp = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t beforeNs = BeforeNowNs(i, count, sinceNs, rested);
        Tick t = stamp - static_cast<Tick>((beforeNs + 500000) / 1000000);
        // Unsigned difference: a stamp before the last one handed out takes that one instead.
        if (stamped_ && static_cast<std::int32_t>(t - lastStamp_) < 0) t = lastStamp_;
        if (i > start && t != startStamp) {
            piece(start, i - start, startStamp);
            start = i;
        }
        startStamp = t;
        lastStamp_ = t;
        stamped_ = true;
    }
    if (count > start) piece(start, count - start, startStamp);
    NoteUse(count, sinceNs);
    lastNs_ = nowNs;
}

}  // namespace orv
