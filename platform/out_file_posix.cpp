#include "platform/out_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

COutFile& COutFile::operator=(COutFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Status COutFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Status::FromErrno("open " + path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Status::FromErrno("open " + path + " (the file is in use)", EBUSY);
        return Status::FromErrno("lock " + path, err);
    }
    // Only regular files can be emptied; devices such as /dev/null are written as they are.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::FromErrno("truncate " + path, err);
    }
    fd_ = fd;
    return Status::Ok();
}

Status COutFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0) return Status::BadArgument("write to a closed file");
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return Status::FromErrno("write", errno);
        }
        if (done == 0) return Status::FromErrno("write", EIO);
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return Status::Ok();
}

void COutFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace orv
