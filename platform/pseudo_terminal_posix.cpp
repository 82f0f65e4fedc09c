/*
 * Opens a pseudo-terminal pair and moves bytes through the master, while the slave descriptor
 * serves to set raw mode and to count what is still unread. Transfers need a successful Open
 * first. A failure after the master is opened goes through Close, so no half-open pair remains.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/pseudo_terminal.h"

namespace orv {

CPseudoTerminal::~CPseudoTerminal() { Close(); }

Status CPseudoTerminal::Open() {
    Close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) return Status::FromErrno("posix_openpt", errno);
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        // The status is built before Close, whose calls may change errno.
        const Status st = Status::FromErrno("pseudo-terminal setup", errno);
        Close();
        return st;
    }
    slaveName_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        const Status st = Status::FromErrno("open " + slaveName_, errno);
        Close();
        return st;
    }
    ::cfmakeraw(&tio);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        const Status st = Status::FromErrno("tcsetattr " + slaveName_, errno);
        Close();
        return st;
    }
    return Status::Ok();
}

void CPseudoTerminal::Close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
    slaveName_.clear();
}

size_t CPseudoTerminal::ReadSome(std::uint8_t* buf, size_t n) {
    for (;;) {
        const ssize_t got = ::read(master_, buf, n);
        if (got > 0) return static_cast<size_t>(got);
        if (got < 0 && errno == EINTR) continue;
        // End of file and errors other than EINTR, such as EAGAIN on an empty queue, count as
        // nothing read.
        return 0;
    }
}

size_t CPseudoTerminal::UnreadByPort() const {
    int n = 0;
    // What the master writes queues as the slave's input, so the slave is asked for the count.
    if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<size_t>(n);
}

size_t CPseudoTerminal::WriteSome(const std::uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(master_, data + done, n - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            // A full queue or an error ends the loop with a short count; the unsent rest starts at
            // data + done.
            break;
        }
    }
    return done;
}

}  // namespace orv
