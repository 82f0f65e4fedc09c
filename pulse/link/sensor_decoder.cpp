/*
 * Cuts the received byte stream into command replies and samples. PushBytes copies bytes in at the
 * ring's write index; NextItem peeks from the read index and skips bytes once it has decided what
 * they are, so an incomplete item stays put until a later push completes it. A caller pushes, then
 * calls NextItem until it returns None. A space can start a reply only while pendingCmd or
 * cmdCount is nonzero.
 */
#include "pulse/link/sensor_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/trace.h"

namespace orv {

int RecvRing::PushBytes(const std::uint8_t* data, int n) {
    if (!data || n <= 0) return 0;
    const int take = std::min(n, FreeRoom());
    // With write at 1020 and ten bytes to take, four go to the end of the array and six to its
    // start.
    const int first = std::min(take, kSize - write);
    std::memcpy(storage_.data() + write, data, static_cast<size_t>(first));
    std::memcpy(storage_.data(), data + first, static_cast<size_t>(take - first));
    write = (write + take) % kSize;
    return take;
}

SensorItem CSensorDecoder::NextItem() {
    using Kind = SensorItem::Kind;
    for (;;) {
        const int count = recvRing.Count();
        // With a command pending, an 8-bit byte also waits for its successor, since 0x20 may be a
        // sample of 32 or the start of a reply.
        const int need = (is16Bit || pendingCmd != 0) ? 2 : 1;
        if (count < need) return {};

        const std::uint8_t b0 = recvRing.PeekAt(0);
        if (count >= 2 && (pendingCmd != 0 || cmdCount > 0) && b0 == 0x20) {
            const std::uint8_t code = recvRing.PeekAt(1);
            if (code >= '1' && code <= '7') {
                if (code == '1') {
                    // Nothing has been skipped yet, so the next call sees the same 20 31 again.
                    if (count < 6) return {};
                    pendingCmd = 0;
                    cmdCount = 0;
                    recvRing.Skip(2);
                    for (int i = 0; i < 4; ++i)
                        serialNo[static_cast<size_t>(i)] = recvRing.PeekAt(i);
                    recvRing.Skip(4);
                    is16Bit = serialNo[3] >= 0x20;
                    return {Kind::Reply, code, 0};
                }
                recvRing.Skip(2);
                // 20 36 answers nothing the program asks for: its bytes are taken with no effect.
                if (code == '6') continue;
                pendingCmd = 0;
                cmdCount = 0;
                return {Kind::Reply, code, 0};
            }
        }

        if (!is16Bit) {
            recvRing.Skip(1);
            return {Kind::Sample, 0, b0};
        }
        const std::uint8_t hi = recvRing.PeekAt(1);
        // A high byte above 1 means the pairing is off by one. Dropping a single byte shifts it:
        // 05 80 01 loses 05, then 80 01 gives 384.
        if (hi > 1 || (pendingCmd != 0 && b0 == 0x20)) {
            OutputDebugStringA("filter first one\n");
            recvRing.Skip(1);
            continue;
        }
        recvRing.Skip(2);
        return {Kind::Sample, 0, static_cast<std::uint16_t>(hi * 256 + b0)};
    }
}

}  // namespace orv
