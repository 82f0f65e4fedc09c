// Arbitrary bytes in arbitrary chunks through the assembly ring: every delivered frame starts
// F0 C0, has length N + 8 <= 88, and the ring never claims more than it can hold.
#include <cstdlib>
#include <cstring>

#include "wireless/engine/frame_assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    orv::ByteRing ring(size > 0 && (data[0] & 1) ? 64 : 2048);
    size_t pos = 0;
    while (pos < size) {
        const size_t chunk = std::min<size_t>(data[pos] % 40 + 1, size - pos);
        ring.Append(data + pos, static_cast<int>(chunk));
        pos += chunk;
        if (ring.Count() < 0 || ring.Count() > ring.Size() - 1) std::abort();
        orv::AssembleFrames(ring, [](const std::uint8_t* f, int length) {
            if (f[0] != 0xF0 || f[1] != 0xC0 || length != f[6] + 8 || length > 88) std::abort();
            for (int i = length; i < orv::kFrameBufferSize; ++i)
                if (f[i] != 0) std::abort();
        });
        // What stays behind is either short, or a header still waiting for its bytes.
        if (ring.Count() >= 8 && !(ring.PeekAt(0) == 0xF0 && ring.PeekAt(1) == 0xC0 &&
                                   ring.Count() < ring.PeekAt(6) + 8))
            std::abort();
    }
    return 0;
}
