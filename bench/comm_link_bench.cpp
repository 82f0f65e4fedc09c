// The wireless link end to end over a pseudo-terminal: a child process writes frames into the
// far end (as fast as the pseudo-terminal takes them, or paced at a byte rate) and this
// process runs the real port, reader, manager and assembler. Prints frames per second, frames
// lost, staging overruns, this process's CPU use and the latency from a frame's write to its
// OnFrameReceived. Each frame carries its sequence number and the monotonic time of its write.
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "wireless/engine/comm_mgr.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

constexpr int kSamples = 40;  // 48-byte frames
constexpr int kFrameLen = kSamples + 8;
constexpr double kLineRate = 11520.0;  // bytes per second at 115200 baud, 8N1

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double CpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// Counts frames, gaps in their sequence and latencies. Touched by the manager thread while the
// link is open and read by the main thread after CloseComm has joined it.
class Sink : public CCommMgr {
  public:
    explicit Sink(size_t expected) { latencyUs.reserve(expected); }
    ~Sink() override {
        CloseComm();
        WaitForManager();
    }
    std::atomic<std::uint64_t> frames{0};
    std::uint64_t gaps = 0, bad = 0;
    std::uint32_t nextSeq = 0;
    std::vector<double> latencyUs;

  protected:
    void OnFrameReceived(const std::uint8_t* f, std::int32_t length) override {
        const std::int64_t now = NowNs();
        if (length != kFrameLen || CheckSum(f, length - 1) != f[length - 1]) {
            ++bad;
            return;
        }
        std::uint32_t seq = 0;
        std::int64_t sent = 0;
        std::memcpy(&seq, f + 7, sizeof seq);
        std::memcpy(&sent, f + 11, sizeof sent);
        if (seq != nextSeq) gaps += seq > nextSeq ? seq - nextSeq : 1;
        nextSeq = seq + 1;
        if (latencyUs.size() < latencyUs.capacity())
            latencyUs.push_back(static_cast<double>(now - sent) / 1e3);
        frames.fetch_add(1, std::memory_order_relaxed);
    }
};

// The child: count frames, at bytesPerSecond (0: as fast as the far end takes them).
[[noreturn]] void WriteFrames(int master, std::uint32_t count, double bytesPerSecond) {
    std::uint8_t f[kFrameLen] = {0xF0, 0xC0, 1, 3, 90, 0, kSamples};
    const std::int64_t start = NowNs();
    const double nsPerFrame = bytesPerSecond > 0 ? 1e9 * kFrameLen / bytesPerSecond : 0;
    for (std::uint32_t seq = 0; seq < count; ++seq) {
        if (nsPerFrame > 0) {
            const std::int64_t due = start + static_cast<std::int64_t>(nsPerFrame * seq);
            timespec ts{static_cast<time_t>(due / 1000000000LL),
                        static_cast<long>(due % 1000000000LL)};
            if (due > NowNs()) clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        }
        const std::int64_t sent = NowNs();
        std::memcpy(f + 7, &seq, sizeof seq);
        std::memcpy(f + 11, &sent, sizeof sent);
        f[kFrameLen - 1] = CheckSum(f, kFrameLen - 1);
        for (size_t done = 0; done < sizeof f;) {
            const ssize_t put = ::write(master, f + done, sizeof f - done);
            if (put <= 0) _exit(1);
            done += static_cast<size_t>(put);
        }
    }
    _exit(0);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void RunPhase(const char* name, std::uint32_t count, double bytesPerSecond) {
    int master = -1, slave = -1;
    char slaveName[128];
    if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) return;
    ::close(slave);
    const std::string link = std::getenv("XDG_CONFIG_HOME") + std::string("/orv/ports/COM9");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(slaveName, link);

    Sink sink(count);
    if (!sink.OpenComm(9, 115200)) {
        std::printf("%s: could not open the link\n", name);
        return;
    }
    const double cpu0 = CpuMs();
    const std::int64_t t0 = NowNs();
    const pid_t child = fork();
    if (child == 0) WriteFrames(master, count, bytesPerSecond);
    int status = 0;
    waitpid(child, &status, 0);
    // Let the last chunks through: wait until every frame is in or nothing moves for 300 ms.
    std::uint64_t seen = sink.frames.load();
    Deadline quiet(300);
    while (seen < count && !quiet.Expired()) {
        Sleep(1);
        if (const std::uint64_t now = sink.frames.load(); now != seen) {
            seen = now;
            quiet = Deadline(300);
        }
    }
    const double seconds = static_cast<double>(NowNs() - t0) / 1e9;
    const double cpu = CpuMs() - cpu0;
    sink.CloseComm();
    ::close(master);
    const std::uint64_t lost = count - std::min<std::uint64_t>(count, sink.frames.load());
    std::printf(
        "%-24s %8u frames %7.2f s  %9.0f frames/s %7.0f kB/s  lost %llu (gaps %llu, bad %llu, "
        "overruns %llu)  cpu %5.2f%% of a core  latency median %.0f us p99 %.0f us\n",
        name, count, seconds, static_cast<double>(sink.frames.load()) / seconds,
        static_cast<double>(sink.frames.load()) * kFrameLen / seconds / 1e3,
        static_cast<unsigned long long>(lost), static_cast<unsigned long long>(sink.gaps),
        static_cast<unsigned long long>(sink.bad),
        static_cast<unsigned long long>(sink.OverrunCount()), 100.0 * cpu / 1e3 / seconds,
        Percentile(sink.latencyUs, 0.5), Percentile(sink.latencyUs, 0.99));
}

}  // namespace
}  // namespace orv

int main() {
    char tmpl[] = "/tmp/orv-bench-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/orv/ports");
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::printf(
        "48-byte frames through a pseudo-terminal; line rate = %.0f bytes/s (115200 baud)\n",
        orv::kLineRate);
    orv::RunPhase("line rate", 1200, orv::kLineRate);
    orv::RunPhase("100x line rate", 48000, 100 * orv::kLineRate);
    orv::RunPhase("as fast as it takes", 200000, 0);
    std::filesystem::remove_all(dir);
    return 0;
}
