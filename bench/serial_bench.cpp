// Prints figures for the serial layer and the sensor simulator:
//  - write-to-read latency through CSerialLine on a pseudo-terminal (median, 99th percentile),
//  - the simulator's CPU use and timing at 200 Hz and at a saturated 115200-baud frame stream.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/serial_line.h"

namespace {

using orv::CSerialLine;
using orv::ReadResult;

// Times single bytes crossing a pseudo-terminal in both directions, then runs the sensor simulator
// as a child process under three loads and reports what it costs. BenchLatency plays both ends in
// one thread, so its figures hold no switch to another thread of this program. BenchSimulator
// starts the child, opens the port it registers, drains it for a set time, then stops it and reads
// its CPU use and its log. Times come from the monotonic clock, which setting the system time does
// not move.
std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// Sorts the caller's vector in place and needs at least one value. The rank is rounded down: of
// 20,000 values, 0.99 picks index 19799. Input is in nanoseconds, output in microseconds.
void PrintPercentiles(const char* what, std::vector<std::int64_t>& ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        return static_cast<double>(ns[static_cast<size_t>(q * (ns.size() - 1))]) / 1000.0;
    };
    std::printf("%-44s median %6.1f us   p99 %6.1f us   max %7.1f us  (%zu round trips)\n", what,
                at(0.5), at(0.99), static_cast<double>(ns.back()) / 1000.0, ns.size());
}

// Any step that fails ends the benchmark without printing figures, so a partial run is never
// reported.
void BenchLatency() {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    CSerialLine line;
    if (!line.Open(name) || !line.Configure({115200, 'n', 8, 1})) return;
    constexpr int kRounds = 20000;
    // in holds the far end's writes read through the line, out the line's writes read at the far
    // end.
    std::vector<std::int64_t> in, out;
    std::uint8_t buf[64];
    for (int i = 0; i < kRounds; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(i);
        // Taken before the write, so the figure covers the write, the wake-up from poll and the
        // read.
        std::int64_t t0 = NowNs();
        if (::write(master, &b, 1) != 1) return;
        pollfd p{line.Input().Fd(), POLLIN, 0};
        ::poll(&p, 1, 1000);
        // After a poll that timed out there is no data to report, and the benchmark ends here.
        if (line.Read(buf, sizeof buf).state != ReadResult::State::Data) return;
        in.push_back(NowNs() - t0);

        t0 = NowNs();
        if (!line.Write(&b, 1)) return;
        pollfd q{master, POLLIN, 0};
        ::poll(&q, 1, 1000);
        if (::read(master, buf, sizeof buf) <= 0) return;
        out.push_back(NowNs() - t0);
    }
    PrintPercentiles("far end write -> poll + CSerialLine::Read", in);
    PrintPercentiles("CSerialLine::Write -> poll + far end read", out);
    ::close(master);
}

// Runs the simulator, keeps its port drained for seconds, and prints its CPU use.
void BenchSimulator(const char* what, std::vector<std::string> args, int com, bool startSampling,
                    int seconds) {
    // The process id keeps two benchmarks running at once out of each other's directory.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string errPath = dir + "/sim.err";
    // The program's own path goes first, as argv[0]; args is a copy, so the caller's list stays as
    // it was.
    args.insert(args.begin(), ORV_SENSOR_SIM);
    args.insert(args.end(), {"--com", std::to_string(com), "-v"});
    // Empties the buffer before the fork, so the child starts without a copy of unprinted text.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child's stderr goes to a file, to be searched for its timing lines once it has
        // ended.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        // Only descriptor calls between fork and exec; the simulator's output is not wanted.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CSerialLine line;
    // The child needs time to register its port, so resolving and opening are tried every 10 ms
    // for up to five seconds.
    for (const orv::Deadline d(5000); !d.Expired() && !line.IsOpen();) {
        const std::string dev = orv::ResolveComPort(com);
        if (dev.empty() || !line.Open(dev)) orv::Sleep(10);
    }
    const std::uint8_t start[] = {0x20, 0x32};
    // The pulse runs need this command before samples flow; the wireless run is started without
    // it.
    if (startSampling) line.Write(start, 2);
    std::uint8_t buf[1024];
    std::size_t bytes = 0;
    const std::int64_t t0 = NowNs();
    for (const orv::Deadline d(seconds * 1000); !d.Expired();) {
        pollfd p{line.Input().Fd(), POLLIN, 0};
        // Waits no longer than the time left, so a quiet line cannot stretch the run; a timeout
        // goes back to the deadline check.
        if (::poll(&p, 1, d.RemainingMs()) <= 0) continue;
        const ReadResult r = line.Read(buf, sizeof buf);
        if (r.state != ReadResult::State::Data) break;
        bytes += r.count;
    }
    // Measured rather than taken from seconds, since the loop may stop early when a read brings no
    // data.
    const double wall = static_cast<double>(NowNs() - t0) / 1e9;
    ::kill(pid, SIGTERM);
    int status = 0;
    // wait4 fills this with the usage of the child alone, so the draining done here is not
    // counted.
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                       static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    std::printf("%-44s CPU %5.2f%% of one core, %8.0f bytes/s received\n", what, 100.0 * cpu / wall,
                static_cast<double>(bytes) / wall);
    // Opened after wait4, when the child has ended and can add no more lines.
    if (FILE* f = std::fopen(errPath.c_str(), "r")) {
        char line2[512];
        while (std::fgets(line2, sizeof line2, f)) {
            if (std::string(line2).find("lateness") != std::string::npos)
                std::printf("    %s", line2);
        }
        std::fclose(f);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
    BenchLatency();
    BenchSimulator("sensor-sim pulse, 8-bit at 200 Hz", {"pulse"}, 81, true, 5);
    BenchSimulator("sensor-sim pulse, 16-bit at 200 Hz", {"pulse", "--16bit"}, 82, true, 5);
    std::vector<std::string> saturated = {"wireless"};
    // The option and its value are separate arguments, so eight sensors add sixteen entries after
    // "wireless".
    for (int addr = 1; addr <= 8; ++addr) {
        saturated.push_back("--sensor");
        saturated.push_back("addr=" + std::to_string(addr) + ",period=5,samples=80");
    }
    BenchSimulator("sensor-sim wireless, saturated 115200 baud", saturated, 83, false, 5);
    return 0;
}
