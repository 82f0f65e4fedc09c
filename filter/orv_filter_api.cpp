// The library's one export: a sample in, the filtered sample out. The filter keeps its state
// between calls for the whole process, as the programs never reset it.
#include <mutex>

#include "filter/filter_binding.h"
#include "filter/wave_filter.h"

namespace {
std::mutex filterMutex;
orv::CWaveFilter50 filter;
}  // namespace

// The only export; on Windows its name is undecorated even in a 32-bit build (--kill-at).
#ifdef _WIN32
#define ORV_FILTER_EXPORT __declspec(dllexport)
#else
#define ORV_FILTER_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ORV_FILTER_EXPORT int ORV_FILTER_CALL OrvAPI_WaveFilter50(int sample) {
    std::lock_guard lock(filterMutex);
    return filter.Filter(sample);
}
