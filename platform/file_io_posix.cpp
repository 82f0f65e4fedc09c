/*
 * Opens files by their path bytes unchanged, and replaces contents through a temporary file in the
 * same folder, so the rename stays within one folder and swaps old for new in one step.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"

namespace orv {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

Status ReplaceFileContents(const std::string& path, std::string_view text) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Status::FromErrno("create " + tmp, errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // Kept first, since close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return Status::FromErrno("write " + tmp, err);
        }
        done += static_cast<size_t>(n);
    }
    // Evaluation stops at the first failure, so the old file is replaced only after flush and
    // close succeeded.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return Status::FromErrno("replace " + path, err);
    }
    return Status::Ok();
}

}  // namespace orv
