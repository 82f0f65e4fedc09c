// Arbitrary pulse waves through the whole receive path of the pulse demo: decoder, spike filter,
// sample ring, gain steps and quality checks, with the check boxes and amplification chosen by
// the input. Whatever the wave, nothing may read or write outside its buffers.
#include <ostream>
#include <streambuf>
#include <vector>

#include "tools/kestrow_offline/offline_run.h"

namespace {

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    orv::OfflineOptions options;
    options.is16Bit = data[0] & 1;
    options.autoGain = data[0] & 2;
    options.autoStop = data[0] & 4;
    options.gain = data[1] % 11;
    const int top = options.is16Bit ? 511 : 255;
    std::vector<int> samples;
    for (size_t i = 2; i + 1 < size; i += 2)
        samples.push_back((data[i] | data[i + 1] << 8) % (top + 1));
    NullBuffer sink;
    std::ostream out(&sink);
    orv::RunOffline(samples, options, out);
    return 0;
}
