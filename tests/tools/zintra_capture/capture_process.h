#pragma once
// Runs zintra-capture as a child process with its output in files, for end-to-end tests.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace orv::test {

class CaptureProcess {
  public:
    // outPrefix: the child's stdout and stderr go to outPrefix.out and outPrefix.err.
    explicit CaptureProcess(std::string outPrefix) : prefix_(std::move(outPrefix)) {}
    ~CaptureProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CaptureProcess(const CaptureProcess&) = delete;
    CaptureProcess& operator=(const CaptureProcess&) = delete;

    // Files the child writes may grow to at most this many bytes; a longer write fails with
    // EFBIG instead of raising SIGXFSZ, as on a file system that is full.
    void LimitFileSize(rlim_t bytes) { fileSizeLimit_ = bytes; }

    bool Start(std::vector<std::string> args) {
        args.insert(args.begin(), ORV_ZINTRA_CAPTURE);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = prefix_ + ".out", err = prefix_ + ".err";
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
            if (fileSizeLimit_ != RLIM_INFINITY) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit_, fileSizeLimit_};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid_ > 0;
    }

    void Signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }

    // The exit status, once the child has ended within timeoutMs; -1 when it had to be killed
    // or ended by a signal.
    int Wait(int timeoutMs) {
        if (pid_ <= 0) return -1;
        int status = 0;
        for (const Deadline d(timeoutMs); !d.Expired();) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            Sleep(20);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
    }

    std::string Out() const { return ReadAll(prefix_ + ".out"); }
    std::string Err() const { return ReadAll(prefix_ + ".err"); }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    std::string prefix_;
    pid_t pid_ = -1;
    rlim_t fileSizeLimit_ = RLIM_INFINITY;
};

}  // namespace orv::test
