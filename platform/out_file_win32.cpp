// The C runtime's descriptors over Win32 files, opened so that no other program may write to the
// file meanwhile (as the lock on Linux); reading it, to look at a recording, stays possible.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/out_file.h"
#include "platform/win32_text.h"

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
    // No _O_TRUNC: a file that another program holds is refused before anything is emptied.
    int fd = -1;
    const errno_t err = ::_wsopen_s(&fd, Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY,
                                    _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (err != 0) {
        if (err == EACCES)
            return Status::FromErrno("open " + path + " (the file is in use)", EBUSY);
        return Status::FromErrno("open " + path, err);
    }
    struct _stat64 st {};
    const bool regular = ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    if (regular && ::_chsize_s(fd, 0) != 0) {
        const int e = errno;
        ::_close(fd);
        return Status::FromErrno("truncate " + path, e);
    }
    fd_ = fd;
    end_ = regular ? 0 : -1;
    return Status::Ok();
}

Status COutFile::WriteFailed(int err) {
    if (end_ >= 0 && (::_chsize_s(fd_, end_) != 0 || ::_lseeki64(fd_, end_, SEEK_SET) < 0)) {
        return Status::FromErrno("write (its partial record could not be removed)", err);
    }
    return Status::FromErrno("write", err);
}

Status COutFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0) return Status::BadArgument("write to a closed file");
    const char* p = static_cast<const char*>(data);
    const std::size_t whole = n;
    while (n > 0) {
        const unsigned chunk = n > (1u << 30) ? (1u << 30) : static_cast<unsigned>(n);
        const int done = ::_write(fd_, p, chunk);
        if (done < 0) return WriteFailed(errno);
        if (done == 0) return WriteFailed(EIO);
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    if (end_ >= 0) end_ += static_cast<long long>(whole);
    return Status::Ok();
}

void COutFile::Close() {
    if (fd_ >= 0) {
        ::_close(fd_);
        fd_ = -1;
        end_ = -1;
    }
}

}  // namespace orv
