#pragma once
// An unbuffered output file held exclusively while open: the stand-in for a file opened for
// writing with no sharing. Each Write is one whole record (a line): a write that fails part-way
// (disk full) is taken back, so the file always ends on a whole record.
// Not thread-safe: its owner serialises use.
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/status.h"

namespace orv {

class COutFile {
  public:
    COutFile() = default;
    ~COutFile() { Close(); }
    COutFile(COutFile&& other) noexcept : fd_(other.fd_), end_(other.end_) { other.fd_ = -1; }
    COutFile& operator=(COutFile&& other) noexcept;
    COutFile(const COutFile&) = delete;
    COutFile& operator=(const COutFile&) = delete;

    // Creates path or empties an existing file, and takes an exclusive lock on it so that no
    // other holder of the lock (another log, another program) writes to it meanwhile. Devices
    // (/dev/null, a terminal) are neither locked nor emptied.
    // The lock is taken before the file is emptied, so a refused open leaves it untouched.
    // Never waits: a FIFO that nobody has open for reading is refused ("nobody reads this pipe"),
    // and so is a file whose folder does not answer within kOpenWait (a stalled network mount).
    Status Open(const std::string& path);
    static constexpr std::chrono::milliseconds kOpenWait{500};
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all n bytes, with one write() call unless the system takes fewer; no flush to disk.
    // On failure a regular file is cut back to its length before this call, and the next
    // write goes on from there; the status carries the write's own error.
    Status Write(const void* data, std::size_t n);
    void Close();

  private:
    // The system's own open, which a stalled folder can hold up without limit.
    Status OpenNow(const std::string& path);
    // Cuts a regular file back to its last whole record after a failed write of errno err.
    Status WriteFailed(int err);

    int fd_ = -1;
    long long end_ = -1;  // length of the whole records written; -1 for devices and pipes
};

}  // namespace orv
