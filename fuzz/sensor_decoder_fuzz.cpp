// Arbitrary bytes in arbitrary chunks, with commands "sent" in between: the decoder must keep
// its ring consistent and hand out only valid items.
#include <cstdlib>

#include "pulse/link/sensor_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    orv::CSensorDecoder d;
    size_t pos = 0;
    while (pos < size) {
        const std::uint8_t control = data[pos++];
        if (control & 0x80) {  // a command goes out
            d.cmdCount += 1;
            if (control & 0x40) d.pendingCmd = static_cast<std::uint8_t>('1' + control % 7);
            continue;
        }
        const int chunk = static_cast<int>(std::min<size_t>(control + 1u, size - pos));
        const int before = d.recvRing.Count();
        const int took = d.PushBytes(data + pos, chunk);
        if (took < 0 || took > chunk || before + took > 1023 || d.recvRing.Count() != before + took)
            std::abort();
        pos += static_cast<size_t>(took);
        for (int guard = 0; guard < 4096; ++guard) {
            const int count = d.recvRing.Count();
            const orv::SensorItem it = d.NextItem();
            if (d.recvRing.Count() > count) std::abort();
            if (it.kind == orv::SensorItem::Kind::None) break;
            if (it.kind == orv::SensorItem::Kind::Sample && it.sample > (d.is16Bit ? 511 : 255))
                std::abort();
            if (it.kind == orv::SensorItem::Kind::Reply &&
                (it.code < '1' || it.code > '7' || d.pendingCmd != 0 || d.cmdCount != 0))
                std::abort();
        }
        if (took == 0 && d.recvRing.FreeRoom() == 0) std::abort();  // draining must make room
    }
    return 0;
}
