#include "platform/win32_api.h"
// windows.h first: the shell header needs its types.
#include <shlobj.h>

#include "platform/app_dirs.h"
#include "platform/program_path.h"
#include "platform/win32_text.h"

namespace orv {
namespace {

std::string RoamingAppData() {
    wchar_t* path = nullptr;
    std::string out;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        out = Narrow(path);
    ::CoTaskMemFree(path);
    return out;
}

// Creates dir and the folders above it that are missing; the user's own folders keep the
// access the system gives them.
void MakeDirs(const std::string& dir) {
    if (dir.empty()) return;
    for (size_t sep = dir.find_first_of("\\/", 3);; sep = dir.find_first_of("\\/", sep + 1)) {
        ::CreateDirectoryW(Widen(dir.substr(0, sep)).c_str(), nullptr);
        if (sep == std::string::npos) return;
    }
}

}  // namespace

// The installer puts OrvFilter.dll beside the programs.
std::string_view InstalledFilterRelDir() { return "."; }

AppDirs CurrentAppDirs() {
    const std::string programDir = ProgramDir();
    const bool hasMarker =
        !programDir.empty() &&
        ::GetFileAttributesW(Widen(programDir + "\\" + kPortableMarker).c_str()) !=
            INVALID_FILE_ATTRIBUTES;
    AppDirs dirs = ChooseWindowsAppDirs(programDir, hasMarker, RoamingAppData());
    if (!dirs.besideProgram) MakeDirs(dirs.configDir);
    return dirs;
}

}  // namespace orv
