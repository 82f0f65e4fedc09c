/*
 * Decides which folders a program uses from values handed in, without touching the file system.
 * The Linux and Windows rules share one order: an unknown program folder ends with nothing else
 * set, the marker puts everything beside the program, and otherwise per-user folders are derived.
 * An empty folder in the result means that no usable place was found.
 */
#include "platform/app_dirs.h"

#include <cctype>

namespace orv {
namespace {

// An XDG folder from its variable when absolute, else from the home folder.
std::string XdgDir(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && value.front() == '/') return value;
    if (!home.empty() && home.front() == '/') return home + fallback;
    return {};
}

// An empty folder stays empty; otherwise an unknown home would turn into "/orv" at the root.
std::string Child(const std::string& dir, const char* name) {
    return dir.empty() ? dir : dir + "/" + name;
}

}  // namespace

AppDirs ChooseAppDirs(const AppDirsInput& in) {
    AppDirs dirs;
    dirs.programDir = in.programDir;
    if (in.programDir.empty()) return dirs;  // unknown program path: no files at all
    if (in.hasMarker) {
        dirs.besideProgram = true;
        dirs.filterDir = dirs.configDir = dirs.stateDir = in.programDir;
        return dirs;
    }
    // The parts are joined as they are: "/usr/bin" and "../lib/orv" give "/usr/bin/../lib/orv".
    dirs.filterDir =
        in.filterRelDir.empty() ? in.programDir : in.programDir + "/" + in.filterRelDir;
    dirs.configDir = Child(XdgDir(in.xdgConfigHome, in.home, "/.config"), "orv");
    dirs.stateDir = Child(XdgDir(in.xdgStateHome, in.home, "/.local/state"), "orv");
    return dirs;
}

bool IsAbsoluteWindowsPath(const std::string& path) {
    // "C:\x" passes, but "C:x" does not, as it depends on that drive's current folder. The cast is
    // needed because isalpha is undefined for negative char values.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.rfind("\\\\", 0) == 0;
}

AppDirs ChooseWindowsAppDirs(const std::string& programDir, bool hasMarker,
                             const std::string& appData) {
    AppDirs dirs;
    dirs.programDir = programDir;
    if (programDir.empty()) return dirs;
    dirs.filterDir = programDir;
    if (hasMarker) {
        dirs.besideProgram = true;
        dirs.configDir = dirs.stateDir = programDir;
        return dirs;
    }
    if (IsAbsoluteWindowsPath(appData)) dirs.configDir = dirs.stateDir = appData + "\\orv";
    return dirs;
}

}  // namespace orv
