#include <cctype>
#include <string_view>

#include "platform/program_path.h"

namespace orv {

std::string ProgramNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Linux programs have no extension ("zintra-2.1" is a name); only a Windows one is dropped.
    constexpr std::string_view kExe = ".exe";
    if (name.size() > kExe.size()) {
        std::string tail = name.substr(name.size() - kExe.size());
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == kExe) name.resize(name.size() - kExe.size());
    }
    return name;
}

std::string ProgramName(const std::string& fallback) {
    const std::string name = ProgramNameOf(ProgramPath());
    return name.empty() ? fallback : name;
}

}  // namespace orv
