/*
 * Writes truth rows as text to one file: Open puts the header first, Write appends rows, and Close
 * reports a write error from any earlier call.
 */
#include "tools/sensor_sim/truth_file.h"

#include <cerrno>
#include <cstring>

namespace orv {

CTruthFile::~CTruthFile() {
    if (file_) std::fclose(file_);
}

bool CTruthFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs(TruthHeader(), file_);
    return true;
}

void CTruthFile::Write(std::vector<TruthRow>& rows) {
    if (file_) {
        for (const TruthRow& row : rows) std::fputs(FormatTruthRow(row).c_str(), file_);
    }
    // Emptied even with no file open, so the caller can reuse the vector.
    rows.clear();
}

bool CTruthFile::Close(std::string& error) {
    if (!file_) return true;
    // Read before fclose, which ends the stream; fclose can still fail on buffered rows.
    const bool failed = std::ferror(file_) != 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (!failed && closed == 0) return true;
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
}

}  // namespace orv
