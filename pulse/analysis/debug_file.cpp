/*
 * Appends a line of text to a file, holding no handle between calls.
 */
#include "pulse/analysis/debug_file.h"

#include <cstdio>

namespace orv {

void AppendDebugLine(const std::string& path, std::string_view text) {
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    // Tested after opening, so an empty text still creates a missing file.
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    }
    std::fclose(f);
}

}  // namespace orv
