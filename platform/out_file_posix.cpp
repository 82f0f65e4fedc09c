#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/out_file.h"

namespace orv {

COutFile& COutFile::operator=(COutFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        end_ = other.end_;
        other.fd_ = -1;
    }
    return *this;
}

Status COutFile::OpenNow(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that nobody reads waits until someone opens it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0 && errno == ENXIO)
        return Status::FromSystem("open " + path, ENXIO, "nobody reads this pipe");
    if (fd < 0) return Status::FromErrno("open " + path, errno);
    // Writes wait for a slow reader as they would on a file; the owner writes off the GUI thread.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::FromErrno("open " + path, err);
    }
    // Only regular files are held and emptied. A device such as /dev/null is written as it is,
    // by as many programs as like: a lock on it would refuse every other writer on the machine.
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Status::FromErrno("open " + path + " (the file is in use)", EBUSY);
        return Status::FromErrno("lock " + path, err);
    }
    if (regular && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::FromErrno("truncate " + path, err);
    }
    fd_ = fd;
    end_ = regular ? 0 : -1;
    return Status::Ok();
}

Status COutFile::WriteFailed(int err) {
    // Take back the bytes of the torn record; only a regular file can be cut.
    if (end_ >= 0 && (::ftruncate(fd_, static_cast<off_t>(end_)) != 0 ||
                      ::lseek(fd_, static_cast<off_t>(end_), SEEK_SET) < 0)) {
        return Status::FromErrno("write (its partial record could not be removed)", err);
    }
    return Status::FromErrno("write", err);
}

Status COutFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0) return Status::BadArgument("write to a closed file");
    const char* p = static_cast<const char*>(data);
    const std::size_t whole = n;
    while (n > 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return WriteFailed(errno);
        }
        if (done == 0) return WriteFailed(EIO);
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    if (end_ >= 0) end_ += static_cast<long long>(whole);
    return Status::Ok();
}

void COutFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        end_ = -1;
    }
}

}  // namespace orv
