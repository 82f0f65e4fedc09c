/*
 * Collects the program folder, the marker and the environment, lets ChooseAppDirs decide, and then
 * creates the per-user folders it chose. Creating them is a best effort: a failure is not
 * reported, and the chosen paths are returned all the same.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/app_dirs.h"
#include "platform/program_path.h"

namespace orv {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (home.empty()) {
        // The password database is asked only when HOME is unset or empty.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return home;
}

// mkdir -p with mode 0700 for the folders it creates; existing folders are left as they are.
void MakeDirs(const std::string& dir) {
    if (dir.empty()) return;
    // The search starts at 1 to skip the leading slash. "/home/u/.config" is tried as "/home",
    // "/home/u" and then whole, when find returns npos and substr takes everything.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string_view InstalledFilterRelDir() { return ORV_FILTER_REL_DIR; }

AppDirs CurrentAppDirs() {
    AppDirsInput in;
    in.programDir = ProgramDir();
    // Without the empty test, an unknown program folder would look for the marker in the root
    // folder.
    in.hasMarker = !in.programDir.empty() &&
                   ::access((in.programDir + "/" + kPortableMarker).c_str(), F_OK) == 0;
    in.xdgConfigHome = Env("XDG_CONFIG_HOME");
    in.xdgStateHome = Env("XDG_STATE_HOME");
    in.home = HomeDir();
    in.filterRelDir = std::string(InstalledFilterRelDir());
    AppDirs dirs = ChooseAppDirs(in);
    if (!dirs.besideProgram) {
        MakeDirs(dirs.configDir);
        MakeDirs(dirs.stateDir);
    }
    return dirs;
}

}  // namespace orv
