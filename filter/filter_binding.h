#pragma once
// The outside wave filter: libOrvFilter.so (OrvFilter.dll on Windows) with its export
// OrvAPI_WaveFilter50, one sample in and the filtered sample out. Loaded only from the program's
// own folder by absolute path, never from the current folder or a search path. Used on the GUI
// thread only.
#include <string>

namespace orv {

// A 32-bit Windows filter takes its argument the __stdcall way; elsewhere the attribute is moot.
#ifdef _WIN32
#define ORV_FILTER_CALL __stdcall
inline constexpr const char* kFilterLibraryName = "OrvFilter.dll";
#else
#define ORV_FILTER_CALL
inline constexpr const char* kFilterLibraryName = "libOrvFilter.so";
#endif

using WaveFilterFn = int(ORV_FILTER_CALL*)(int);

inline constexpr const char* kFilterEntryName = "OrvAPI_WaveFilter50";

class CFilterBinding {
  public:
    CFilterBinding() = default;
    ~CFilterBinding() { Release(); }
    CFilterBinding(const CFilterBinding&) = delete;
    CFilterBinding& operator=(const CFilterBinding&) = delete;

    // Loads the library from folder dir (absolute) and looks up its entry point. True when both
    // were found; a library without the entry point stays loaded, as the program had it.
    bool Bind(const std::string& dir);
    void Release();
    // Library and entry point both present: only then may the filter box be enabled.
    bool IsBound() const { return pfnWaveFilter != nullptr; }

    void* hFilterLib = nullptr;
    WaveFilterFn pfnWaveFilter = nullptr;
};

}  // namespace orv
