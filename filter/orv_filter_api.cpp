// The library's one export: a sample in, the filtered sample out. The filter keeps its state
// between calls for the whole process, as the programs never reset it.
#include <mutex>

#include "filter/wave_filter.h"

namespace {
std::mutex filterMutex;
orv::CWaveFilter50 filter;
}  // namespace

extern "C" __attribute__((visibility("default"))) int OrvAPI_WaveFilter50(int sample) {
    std::lock_guard lock(filterMutex);
    return filter.Filter(sample);
}
