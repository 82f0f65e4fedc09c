#pragma once
// Test support: pseudo-terminals registered as COM ports in a private port map, and frames of
// the wireless receiver to send through them.
#include <dirent.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/platform/test_pty.h"
#include "wireless/engine/frame_assembly.h"

namespace orv::test {

using Bytes = std::vector<std::uint8_t>;

// Polls pred every millisecond until it holds or timeoutMs pass; true when it held.
template <class Pred>
bool WaitFor(Pred pred, int timeoutMs = 3000) {
    const Deadline deadline(timeoutMs);
    while (!pred()) {
        if (deadline.Expired()) return false;
        Sleep(1);
    }
    return true;
}

// A frame from sensor addr with n sample bytes; the samples carry seq so frames differ.
inline Bytes MakeFrame(std::uint8_t addr, int n, std::uint32_t seq = 0) {
    Bytes f{0xF0, 0xC0, addr, 3, 90, 0, static_cast<std::uint8_t>(n)};
    for (int i = 0; i < n; ++i) f.push_back(static_cast<std::uint8_t>((seq >> (8 * (i % 4))) + i));
    f.push_back(CheckSum(f.data(), static_cast<int>(f.size())));
    return f;
}

// A pseudo-terminal that also writes what the receiver would send from its far end.
struct Pty : orv::Pty {
    void Send(const Bytes& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(master, bytes.data() + done, bytes.size() - done);
            if (put <= 0) return;
            done += static_cast<size_t>(put);
        }
    }
};

// A private port map: XDG_CONFIG_HOME points at a temporary folder for the test's lifetime.
class PortMap {
  public:
    PortMap() {
        char tmpl[] = "/tmp/orv-comm-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        std::filesystem::create_directories(dir_ + "/orv/ports");
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~PortMap() {
        ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Makes COM n stand for the pseudo-terminal.
    void Register(int n, const Pty& pty) const {
        const std::filesystem::path link = dir_ + "/orv/ports/COM" + std::to_string(n);
        std::error_code ec;
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(pty.name, link);
    }

  private:
    std::string dir_;
};

// Entries of a /proc/self folder: open descriptors ("fd") or threads ("task").
inline int CountEntries(const char* folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string("/proc/self/") + folder)) {
        (void)e;
        ++n;
    }
    return n;
}

// Threads of this process once no link thread ("comm reader", "comm writer", "comm manager")
// is listed: a joined thread may stay listed for a moment after the join returns, so a count
// taken right after a close could include it.
inline int SettledThreadCount() {
    const auto linkThreads = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(e.path() / "comm");
            std::string name;
            if (std::getline(comm, name) && name.rfind("comm ", 0) == 0) ++n;
        }
        return n;
    };
    WaitFor([&] { return linkThreads() == 0; });
    return CountEntries("task");
}

}  // namespace orv::test
