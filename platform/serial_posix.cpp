/*
 * Drives a tty through termios and a non-blocking descriptor. Open takes the device exclusively,
 * stores the descriptor, then runs Configure, SetModemLines and Purge on it. Standard rates travel
 * in termios, others through SetCustomBaud once the rest is applied. Read returns at once, while
 * Write polls for room, a stop signal or the end of its time. When an open is refused for lack of
 * permission, the helpers compare the node's access with the groups of the process and of the
 * user's next login to word the message.
 */
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/port_access.h"
#include "platform/serial_baud_linux.h"
#include "platform/serial_line.h"

namespace orv {
namespace {

// B0 stands for a rate without a constant and sends Configure to SetCustomBaud. It must not reach
// cfsetspeed, since as a real speed B0 means hang up.
speed_t StandardSpeed(unsigned baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 576000:
            return B576000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        case 1152000:
            return B1152000;
        case 1500000:
            return B1500000;
        case 2000000:
            return B2000000;
        default:
            return B0;
    }
}

// The device node's owner, group and mode, with names where the system has them.
PortAccess AccessOf(const struct stat& sb) {
    PortAccess access;
    const struct passwd* user = ::getpwuid(sb.st_uid);
    // An id without an entry in the database is shown as its number.
    access.owner = user ? std::string(user->pw_name) : std::to_string(sb.st_uid);
    const struct group* group = ::getgrgid(sb.st_gid);
    access.group = group ? std::string(group->gr_name) : std::to_string(sb.st_gid);
    access.gid = sb.st_gid;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    access.mode = sb.st_mode & 07777u;
    return access;
}

// The groups this process has: its effective group and the supplementary ones.
std::vector<unsigned> ProcessGroups() {
    // The call with size 0 only counts the groups; a result of -1 from either call is taken as
    // none.
    std::vector<gid_t> gids(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(gids.size()), gids.data());
    std::vector<unsigned> groups(gids.begin(), gids.begin() + std::max(n, 0));
    // getgroups may leave out the effective group, so it is added here and can appear twice.
    groups.push_back(::getegid());
    return groups;
}

// The groups the group database gives this user at the next login; empty when the user has no
// entry. A group joined during the session is here but not among the process's groups.
std::vector<unsigned> LoginGroups() {
    const struct passwd* user = ::getpwuid(::geteuid());
    if (!user) return {};
    // Copied because the entry lies in static storage that a later lookup may overwrite.
    const std::string name = user->pw_name;
    const gid_t primary = user->pw_gid;
    int n = 32;
    std::vector<gid_t> gids(static_cast<size_t>(n));
    // When the buffer is too small, the call returns -1 and puts the needed count in n: for a user
    // in 40 groups the first try with 32 fails and the second runs with 40.
    if (::getgrouplist(name.c_str(), primary, gids.data(), &n) < 0) {
        gids.resize(static_cast<size_t>(std::max(n, 0)));
        if (::getgrouplist(name.c_str(), primary, gids.data(), &n) < 0) return {};
    }
    return std::vector<unsigned>(gids.begin(), gids.begin() + std::max(n, 0));
}

// Why a device could not be opened, in words a user can act on.
Status OpenError(const std::string& device, int err) {
    Status st = Status::FromErrno("open " + device, err);
    if (err == EACCES) {
        struct stat sb {};
        // If the node cannot be examined, the plain error stands without advice.
        if (::stat(device.c_str(), &sb) != 0) return st;
        return Status::FromErrno(
            "open " + device + " (" +
                PortAccessAdvice(AccessOf(sb), ProcessGroups(), LoginGroups()) + ")",
            err);
    }
    // A held flock reports EWOULDBLOCK and a TIOCEXCL port EBUSY; both leave here as EBUSY.
    if (err == EBUSY || err == EWOULDBLOCK) {
        return Status::FromErrno("open " + device + " (the port is in use by another program)",
                                 EBUSY);
    }
    return st;
}

// USB adapters otherwise hold received bytes back for up to 16 ms.
void AskLowLatency(int fd) {
    serial_struct ss{};
    // Best effort: a driver that does not know these requests stays as it is and the open goes on.
    if (ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        ss.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &ss);
    }
}

}  // namespace

CSerialLine::~CSerialLine() { Close(); }

Status CSerialLine::Open(const std::string& device) {
    // Without this, reopening the same device would run into the lock this object still holds.
    Close();
    // O_NONBLOCK also keeps the open itself from waiting for a carrier, as CLOCAL is set only
    // later in Configure.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenError(device, errno);
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISCHR(sb.st_mode)) {
        ::close(fd);
        return Status::BadArgument(device + " is not a character device");
    }
    // TIOCEXCL alone does not stop root; the lock stops everyone who asks for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        return OpenError(device, err);
    }
    // ENOTTY passes here; a device that is no terminal then fails at tcgetattr in Configure.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const int err = errno;
        ::close(fd);
        return OpenError(device, err);
    }
    // Stored before the setup, since Configure, SetModemLines, Purge and Close all work on fd_.
    fd_ = fd;
    device_ = device;
    AskLowLatency(fd_);
    if (Status st = Configure(LineSettings{}); !st) {
        Close();
        return st;
    }
    // The result is not checked, so a refusal here does not fail the open.
    SetModemLines(true, true);
    // Drops bytes that came in before the settings were in force.
    Purge();
    return Status::Ok();
}

// Bad values, parity included, are refused before anything is applied. If only the custom rate
// fails, the other settings are already in force.
Status CSerialLine::Configure(const LineSettings& s) {
    if (fd_ < 0) return Status::BadArgument("port not open");
    if (s.baud == 0 || s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2))
        return Status::BadArgument("bad line settings");
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return Status::FromErrno("tcgetattr " + device_, errno);
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    // CLOCAL ignores the carrier line, so a cable without it works; CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // Cleared first because the new values are ORed in: cfmakeraw sets CS8, and CS7 ORed onto it
    // would still be CS8.
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The range check above keeps the index within 0..3; 7 data bits give index 2, CS7.
    tio.c_cflag |= sizes[s.dataBits - 5];
    if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
    switch (s.parity) {
        case 'n':
        case 'N':
            break;
        case 'o':
        case 'O':
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 'e':
        case 'E':
            tio.c_cflag |= PARENB;
            break;
        case 'm':
        case 'M':
            // With CMSPAR the parity bit is constant: PARODD makes it mark, its absence space.
            tio.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 's':
        case 'S':
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            return Status::BadArgument(std::string("bad parity '") + s.parity + "'");
    }
    // VMIN 1: a non-blocking read with nothing waiting fails with EAGAIN, so 0 means hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = StandardSpeed(s.baud);
    if (speed != B0) cfsetspeed(&tio, speed);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return Status::FromErrno("tcsetattr " + device_, errno);
    // Must follow tcsetattr: it rereads the settings just applied and changes the rate alone,
    // while a later tcsetattr with tio would bring the old speed back.
    if (speed == B0 && !SetCustomBaud(fd_, s.baud))
        return Status::FromErrno("baud rate " + std::to_string(s.baud) + " on " + device_, errno);
    return Status::Ok();
}

Status CSerialLine::SetModemLines(bool dtr, bool rts) {
    if (fd_ < 0) return Status::BadArgument("port not open");
    const int dtrBit = TIOCM_DTR, rtsBit = TIOCM_RTS;
    // Each request changes just the bits in its mask, so one line can rise while the other drops.
    for (auto [on, bit] : {std::pair{dtr, dtrBit}, std::pair{rts, rtsBit}}) {
        if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && errno != ENOTTY && errno != EINVAL)
            return Status::FromErrno("modem lines " + device_, errno);
    }
    return Status::Ok();
}

void CSerialLine::Purge(Direction which) {
    // Indexed by Direction, so the order must stay Input, Output, Both.
    static constexpr int kQueue[] = {TCIFLUSH, TCOFLUSH, TCIOFLUSH};
    if (fd_ >= 0) tcflush(fd_, kQueue[static_cast<int>(which)]);
}

void CSerialLine::Close() {
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    if (fd_ < 0) return;
    // A pseudo-terminal outlives our descriptor; leave it open to the next program.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    device_.clear();
}

ReadResult CSerialLine::Read(std::uint8_t* buf, size_t n) {
    if (fd_ < 0) return {ReadResult::State::Error, 0, EBADF};
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got > 0) return {ReadResult::State::Data, static_cast<size_t>(got), 0};
        if (got == 0) {
            // A non-blocking tty reads 0 only when its other end is gone.
            return n == 0 ? ReadResult{} : ReadResult{ReadResult::State::HangUp, 0, 0};
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return {};
        // A lost device can also show up as one of these errors; the errno is kept in the result.
        if (errno == EIO || errno == ENODEV || errno == ENXIO)
            return {ReadResult::State::HangUp, 0, errno};
        return {ReadResult::State::Error, 0, errno};
    }
}

size_t CSerialLine::BytesWaiting() const {
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<size_t>(n);
}

Status CSerialLine::Write(const std::uint8_t* data, size_t n, int timeoutMs, Waitable stop) {
    if (fd_ < 0) return Status::BadArgument("port not open");
    // One deadline covers the whole call, so partial writes do not extend it. For a negative
    // timeout its value is not consulted.
    const Deadline deadline(timeoutMs < 0 ? 0 : timeoutMs);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd_, data + done, n - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            // Writes go on until the driver takes no more; the time limit and stop are looked at
            // only then.
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) return Status::FromErrno("write " + device_, errno);
        // With a timeout of 0, what fits at once is written and the rest ends in ETIMEDOUT.
        const int left = timeoutMs < 0 ? -1 : deadline.RemainingMs();
        if (left == 0) return Status::FromErrno("write " + device_, ETIMEDOUT);
        // Without a stop its descriptor is -1, which poll() skips.
        pollfd p[2] = {{fd_, POLLOUT, 0}, {stop.Fd(), POLLIN, 0}};
        const int r = ::poll(p, 2, left);
        // An interrupted or timed-out poll falls through to another write, so room that appeared
        // at the last moment is still used.
        if (r < 0 && errno != EINTR) return Status::FromErrno("poll " + device_, errno);
        // Looked at before the line's own state, so a stop wins when both are signalled.
        if (r > 0 && p[1].revents) return Status::FromErrno("write " + device_, ECANCELED);
        if (r > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Status::FromErrno("write " + device_, EIO);
    }
    return Status::Ok();
}

}  // namespace orv
