// The C runtime's descriptors over Win32 files, opened so that no other program may write to the
// file meanwhile (as the lock on Linux); reading it, to look at a recording, stays possible.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "platform/out_file.h"
#include "platform/win32_api.h"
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

// The file is opened by the system's own call, whose error says what refused it (the C runtime
// turns every refusal into EACCES), and then handed to the C runtime as a descriptor.
Status COutFile::OpenNow(const std::string& path) {
    // No truncation on opening: a file that another program holds is refused before anything
    // is emptied. Others may read it meanwhile, never write.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileStatusFromWin32("open " + path, path, ::GetLastError());
    const bool regular = ::GetFileType(file) == FILE_TYPE_DISK;
    if (regular && !::SetEndOfFile(file)) {
        const DWORD err = ::GetLastError();
        ::CloseHandle(file);
        return FileStatusFromWin32("truncate " + path, path, err);
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return Status::FromErrno("open " + path, EMFILE);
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
