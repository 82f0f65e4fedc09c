/*
 * Joins folder and file names into the demo's paths; a folder that is not known leaves its paths
 * empty.
 */
#include "kestrow/kestrow_settings.h"

#include "kestrow/control_ids.h"
#include "platform/app_dirs.h"
#include "platform/program_path.h"

namespace orv {

std::string MessageCaption() { return ProgramName(kAppName); }

KestrowPaths KestrowPaths::In(const std::string& dir) {
    // Without this an empty folder would give "/kestrow.ini", a file at the root.
    if (dir.empty()) return {};
    return {dir, dir + "/kestrow.ini", dir + "/kestrow.ini", dir + "/KestrowDlg.txt"};
}

KestrowPaths KestrowPaths::For(const AppDirs& dirs, std::string_view programName) {
    KestrowPaths paths;
    paths.dir = dirs.filterDir;
    if (!dirs.configDir.empty()) {
        paths.iniPath = dirs.configDir + "/kestrow.ini";
        // The program-named file: the program's own name with ".ini" after it.
        if (!programName.empty())
            paths.paramsPath = dirs.configDir + "/" + std::string(programName) + ".ini";
    }
    if (!dirs.stateDir.empty()) paths.debugPath = dirs.stateDir + "/KestrowDlg.txt";
    return paths;
}

KestrowPaths KestrowPaths::ForRunningProgram() {
    const std::string program = ProgramPath();
    // A path without a slash is taken whole, since npos plus 1 wraps to 0; "/a/kestrow" gives
    // "kestrow".
    return For(CurrentAppDirs(), std::string_view(program).substr(program.rfind('/') + 1));
}

}  // namespace orv
