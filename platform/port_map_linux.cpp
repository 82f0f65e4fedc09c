#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/port_map.h"

namespace orv {

std::string PortMapDir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return base + "/orv/ports";
}

std::string ResolveComPort(int n) {
    if (n < 1) return {};
    std::error_code ec;
    const std::filesystem::path link = PortMapDir() + "/COM" + std::to_string(n);
    if (std::filesystem::is_symlink(link, ec)) {
        auto target = std::filesystem::read_symlink(link, ec);
        if (ec) return {};
        if (target.is_relative()) target = link.parent_path() / target;
        return std::filesystem::exists(target, ec) ? target.string() : std::string();
    }
    const std::string tty = "/dev/ttyS" + std::to_string(n - 1);
    struct stat sb {};
    return ::stat(tty.c_str(), &sb) == 0 && S_ISCHR(sb.st_mode) ? tty : std::string();
}

}  // namespace orv
