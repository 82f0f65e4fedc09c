#pragma once
// Where a program of ours reads and writes its files. One rule decides between two layouts:
//
//  - Beside the program, when the program's folder holds a file named "orv-portable" (the build
//    writes one into build/<preset>/bin; anyone may put one beside an unpacked copy): settings,
//    the debug file and libOrvFilter.so all sit in the program's folder, as they always did.
//  - Installed, otherwise: libOrvFilter.so comes from the package's private folder, at a path
//    fixed relative to the program's folder (<bin>/../lib/<multiarch>/orv); settings are kept per
//    user in $XDG_CONFIG_HOME/orv (~/.config/orv) and the debug file in $XDG_STATE_HOME/orv
//    (~/.local/state/orv). Nothing is ever written into the folders the package installed.
//
// Windows follows the same rule: beside the program with the marker (an unpacked folder, the
// build tree), else settings and the debug file in %APPDATA%\orv. OrvFilter.dll comes from the
// program's own folder in both cases, as the installer puts it there.
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kPortableMarker = "orv-portable";

struct AppDirs {
    bool besideProgram = false;
    std::string programDir;  // the running program's folder
    std::string filterDir;   // the only folder libOrvFilter.so is loaded from
    std::string configDir;   // settings files; empty when no home folder is known
    std::string stateDir;    // the debug file; empty when no home folder is known
};

// What the rule looks at. CurrentAppDirs gathers it from the system; tests fill it in.
struct AppDirsInput {
    std::string programDir;
    bool hasMarker = false;     // programDir holds kPortableMarker
    std::string xdgConfigHome;  // the environment's values, empty when unset
    std::string xdgStateHome;
    std::string home;
    std::string filterRelDir;  // the private library folder, relative to programDir
};

// The rule, without I/O. Relative XDG values are ignored, as the XDG base directory rules say.
AppDirs ChooseAppDirs(const AppDirsInput& in);
// The Windows rule, without I/O. appData: the user's roaming application data folder
// (%APPDATA%), used only when absolute.
AppDirs ChooseWindowsAppDirs(const std::string& programDir, bool hasMarker,
                             const std::string& appData);
// "C:\..." or "\\server\share\...": a Windows path that does not depend on the current folder.
bool IsAbsoluteWindowsPath(const std::string& path);

// The running program's folders. When installed it creates the per-user folders it chose (mode
// 0700 for new ones), so that the first settings write or debug line finds its folder.
AppDirs CurrentAppDirs();

// Where the install rules put libOrvFilter.so, relative to where they put the programs.
std::string_view InstalledFilterRelDir();

}  // namespace orv
