// Arbitrary bytes as one line of an interval list: the line either gives an interval in range
// (or nothing, when blank) or a short reason a terminal shows as plain text, never the raw input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/sensor_sim/rr_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    double ms = -1;
    std::string why;
    if (orv::ParseRrLine(line, ms, why)) {
        if (ms != 0 && (ms < orv::kMinRrMs || ms > orv::kMaxRrMs)) std::abort();
        return 0;
    }
    if (why.empty() || why.size() > 240) std::abort();
    for (char c : why)
        if (c < 0x20 || c > 0x7e) std::abort();
    return 0;
}
