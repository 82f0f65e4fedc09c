/*
 * Turns SIGINT, SIGTERM and SIGHUP into a readable descriptor: the constructor blocks them, so
 * that none takes its default action, and opens a signalfd, which becomes the Waitable and which
 * Reason reads without blocking.
 */
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "tools/zintra_capture/capture_stop.h"

namespace orv {

struct CStopRequests::Impl {
    int fd = -1;
};

CStopRequests::CStopRequests() : impl_(std::make_unique<Impl>()) {
    // A log on a pipe whose reader went away then fails its write, as a full disk does.
    signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0)
        impl_->fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

CStopRequests::~CStopRequests() {
    if (impl_->fd >= 0) close(impl_->fd);
}

bool CStopRequests::IsValid() const { return impl_->fd >= 0; }

Waitable CStopRequests::Signalled() const { return Waitable::FromFd(impl_->fd); }

const char* CStopRequests::Reason() {
    signalfd_siginfo info{};
    // Each read consumes one pending signal, so a request is reported once; with none pending the
    // non-blocking read fails and gives null.
    if (read(impl_->fd, &info, sizeof info) <= 0) return nullptr;
    switch (info.ssi_signo) {
        case SIGINT:
            return "stopped by Ctrl-C";
        case SIGTERM:
            return "stopped by SIGTERM";
        default:
            return "stopped by SIGHUP";
    }
}

void CStopRequests::Finished() {}

}  // namespace orv
