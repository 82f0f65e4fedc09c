/*
 * Reads the program's path from the kernel's link and cuts the folder from it.
 */
#include <unistd.h>

#include <climits>

#include "platform/program_path.h"

namespace orv {

std::string ProgramPath() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned count.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
    const std::string path = ProgramPath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace orv
