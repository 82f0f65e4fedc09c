#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/program_path.h"

namespace orv {

std::string ProgramPath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
    const std::string path = ProgramPath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ProgramNameOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    static constexpr char kExe[] = ".exe";
    constexpr size_t kExeLength = sizeof kExe - 1;
    if (name.size() > kExeLength) {
        const std::string ending = name.substr(name.size() - kExeLength);
        if (std::equal(ending.begin(), ending.end(), kExe, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            name.resize(name.size() - kExeLength);
    }
    return name;
}

std::string ProgramName() { return ProgramNameOf(ProgramPath()); }

}  // namespace orv
