#pragma once
// A full disk without mounting anything: work runs in a child process whose files may grow to
// at most limit bytes, with SIGXFSZ ignored, so the write that crosses the limit is cut short
// and the next one fails with EFBIG. The test process itself keeps its own limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace orv::testing {

// Returns the child's exit code (work's result), or -1 when it did not exit normally.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{};
        ::getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orv::testing
