/*
 * Loads the filter with dlopen and resolves its entry point, dropping any earlier library first.
 */
#include <dlfcn.h>

#include "filter/filter_binding.h"

namespace orv {

bool CFilterBinding::Bind(const std::string& dir) {
    Release();
    if (dir.empty() || dir.front() != '/') return false;
    hFilterLib = ::dlopen((dir + "/" + kFilterLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hFilterLib) return false;
    pfnWaveFilter = reinterpret_cast<WaveFilterFn>(::dlsym(hFilterLib, kFilterEntryName));
    return IsBound();
}

void CFilterBinding::Release() {
    // Cleared before dlclose, because the pointer leads into the library's code, which may be
    // unmapped.
    pfnWaveFilter = nullptr;
    if (hFilterLib) ::dlclose(hFilterLib);
    hFilterLib = nullptr;
}

}  // namespace orv
