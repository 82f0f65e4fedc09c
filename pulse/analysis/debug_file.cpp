#include "pulse/analysis/debug_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orv {

void AppendDebugLine(const std::string& path, std::string_view text) {
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    }
    std::fclose(f);
}

std::string KestrowDebugFilePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return (exe.parent_path() / "KestrowDlg.txt").string();
}

}  // namespace orv
