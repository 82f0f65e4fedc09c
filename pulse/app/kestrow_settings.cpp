#include "pulse/app/kestrow_settings.h"

#include "platform/program_path.h"
#include "pulse/app/control_ids.h"

namespace orv {

std::string MessageCaption() {
    const std::string name = ProgramName();
    return name.empty() ? std::string(kAppName) : name;
}

KestrowPaths KestrowPaths::In(const std::string& dir) {
    return {dir, dir + "/kestrow.ini", dir + "/kestrow.ini"};
}

KestrowPaths KestrowPaths::BesideProgram() {
    KestrowPaths paths = In(ProgramDir());
    // The program-named file: the program's own path with ".ini" after it.
    const std::string program = ProgramPath();
    if (!program.empty()) paths.paramsPath = program + ".ini";
    return paths;
}

}  // namespace orv
