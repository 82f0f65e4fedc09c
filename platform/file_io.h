#pragma once
// Files named by UTF-8 paths on every system. On Windows the path reaches the system as UTF-16,
// so a file name in any script works whatever the user's code page. Any thread.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace orv {

// The path for the standard streams and std::filesystem: std::ifstream in(FsPath(path)).
inline std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// std::fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Replaces the file's contents whole: written beside it, flushed to disk, then renamed over it,
// so a failed write (disk full) leaves the old file as it was. On failure, the reason.
Status ReplaceFileContents(const std::string& path, std::string_view text);

}  // namespace orv
