#pragma once
// An unbuffered output file held exclusively while open: the stand-in for a file opened for
// writing with no sharing. Not thread-safe: its owner serialises use.
#include <cstddef>
#include <string>

#include "platform/status.h"

namespace orv {

class COutFile {
public:
    COutFile() = default;
    ~COutFile() { Close(); }
    COutFile(COutFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    COutFile& operator=(COutFile&& other) noexcept;
    COutFile(const COutFile&) = delete;
    COutFile& operator=(const COutFile&) = delete;

    // Creates path or empties an existing file, and takes an exclusive lock on it so that no
    // other holder of the lock (another log, another program) writes to it meanwhile.
    // The lock is taken before the file is emptied, so a refused open leaves it untouched.
    Status Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all n bytes, with one write() call unless the system takes fewer; no flush to disk.
    Status Write(const void* data, std::size_t n);
    void Close();

private:
    int fd_ = -1;
};

}  // namespace orv
