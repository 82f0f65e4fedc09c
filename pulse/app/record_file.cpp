/*
 * Records samples as text lines in a file the user picks, under an exclusive lock held until the
 * file is closed. CreateNew asks for the path and passes it to Open; WriteSample then appends one
 * line per call. A failed write stores its status in error_ and closes the file, so later samples
 * are dropped and reported as success.
 */
#include "pulse/app/record_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace orv {

std::string DefaultRecordName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "vive_Real_%4d%02d%02d%02d%02d%02d.txt", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

CRecordFile::Outcome CRecordFile::CreateNew(IPrompts& prompts) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto path =
        prompts.AskSavePath({kRecordDialogTitle, DefaultRecordName(local), kRecordDialogFilter, true});
    if (!path) return Outcome::Cancelled;
    error_ = Open(*path);
    return error_ ? Outcome::Opened : Outcome::Failed;
}

Status CRecordFile::Open(const std::string& path) {
    // Drops our own lock first; otherwise reopening the path being recorded would be refused as in
    // use.
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Status::FromErrno("create " + path, errno);
    // Lock before emptying, so a file another recording holds is left intact.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Status::FromErrno("create " + path + " (the file is in use)", EBUSY);
    }
    struct stat sb {};
    // Only a regular file is emptied, since ftruncate fails on devices and pipes.
    if (::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::FromErrno("create " + path, err);
    }
    fd_ = fd;
    path_ = path;
    return Status::Ok();
}

bool CRecordFile::WriteSample(int sample) {
    if (fd_ < 0) return true;
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%d \r\n", sample);
    ssize_t put;
    do {
        put = ::write(fd_, line, static_cast<size_t>(n));
    } while (put < 0 && errno == EINTR);
    if (put == n) return true;
    // A short write sets no errno, so it is reported as a full disk.
    error_ = Status::FromErrno("write " + path_, put < 0 ? errno : ENOSPC);
    Close();
    return false;
}

void CRecordFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace orv
