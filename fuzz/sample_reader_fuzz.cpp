// Arbitrary bytes as a record file: the reader either takes whole samples in range or stops with
// a short message a terminal shows as plain text, never the raw input.
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/kestrow_offline/sample_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    orv::CSampleReader reader(in, "fuzz.txt");
    int sample = 0;
    for (;;) {
        const auto r = reader.Next(sample);
        if (r == orv::CSampleReader::Result::End) break;
        if (r == orv::CSampleReader::Result::Sample) {
            if (sample < 0 || sample > orv::kMaxRecordedSample) std::abort();
            continue;
        }
        const std::string& error = reader.Error();
        if (error.size() > 240) std::abort();
        for (char c : error)
            if (c < 0x20 || c > 0x7e) std::abort();
        break;
    }
    return 0;
}
