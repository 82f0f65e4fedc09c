#include "filter/filter_binding.h"
#include "platform/app_dirs.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"

namespace orv {

bool CFilterBinding::Bind(const std::string& dir) {
    Release();
    // A full path only: never the current folder or the system's search path.
    if (!IsAbsoluteWindowsPath(dir)) return false;
    const std::wstring path = Widen(dir + "\\" + kFilterLibraryName);
    // The library's own dependencies are looked up beside it first.
    hFilterLib = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hFilterLib) return false;
    pfnWaveFilter = reinterpret_cast<WaveFilterFn>(reinterpret_cast<void*>(
        ::GetProcAddress(static_cast<HMODULE>(hFilterLib), kFilterEntryName)));
    return IsBound();
}

void CFilterBinding::Release() {
    pfnWaveFilter = nullptr;
    if (hFilterLib) ::FreeLibrary(static_cast<HMODULE>(hFilterLib));
    hFilterLib = nullptr;
}

}  // namespace orv
