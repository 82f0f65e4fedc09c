// A per-second CPU timeline of running processes, for bench/desktop_bench.sh: a window's
// average hides a second that costs five times the others.
//
//   cpu-timeline SECONDS CORES LABEL=PID...
//
// Every second, on the second of the monotonic clock, it prints one line per process and one
// per thread that ran:
//
//   T SECOND MONOTONIC_NS                    the second's end (perf's --clockid monotonic)
//   P SECOND LABEL MS                        the process's CPU in that second: its threads'
//   H SECOND LABEL TID NAME MS               one thread's CPU in that second ("+" before the
//                                            name: the thread started within it)
//   K SECOND LABEL MS                        the process's CPU in clock ticks, threads that
//                                            ended within the second too (10 ms steps)
//   C SECOND MS                              CPU used on the CORES (a cpu list such as 12-14,
//                                            "-" for none) by anything, from /proc/stat
//
// Threads are read from /proc/<pid>/task/<tid>/schedstat (nanoseconds), the process from
// /proc/<pid>/stat. A thread that ended within the second is missing from P but not from K.
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Watched {
    std::string label;
    int pid;
};

// utime + stime of a /proc stat file, in clock ticks; -1 when the process is gone. The name
// in parentheses may hold spaces, so the fields are counted from its closing one.
long long StatTicks(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::atoll(f.c_str());
        if (i == 15) {
            stime = std::atoll(f.c_str());
            return utime + stime;
        }
    }
    return -1;
}

struct ThreadTime {
    std::string name;
    long long ns;
};

// Each live thread's run time so far, by tid.
std::map<int, ThreadTime> Threads(int pid) {
    std::map<int, ThreadTime> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string t = dir + "/" + e->d_name;
        std::ifstream sched(t + "/schedstat");
        long long ns = 0;
        if (!(sched >> ns)) continue;
        std::ifstream comm(t + "/comm");
        std::string name;
        std::getline(comm, name);
        for (char& c : name)
            if (c == ' ' || c == '\t') c = '_';
        out[std::atoi(e->d_name)] = {name.empty() ? "?" : name, ns};
    }
    closedir(d);
    return out;
}

// Whether cpu number n is in a list such as "12-14" or "2,5-7".
bool InCpuList(const std::string& list, int n) {
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const size_t dash = part.find('-');
        const int lo = std::atoi(part.substr(0, dash).c_str());
        const int hi = dash == std::string::npos ? lo : std::atoi(part.substr(dash + 1).c_str());
        if (n >= lo && n <= hi) return true;
    }
    return false;
}

// Non-idle clock ticks of the listed cores, from /proc/stat.
long long CoreTicks(const std::string& list) {
    std::ifstream in("/proc/stat");
    std::string line;
    long long busy = 0;
    while (std::getline(in, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream f(line.substr(3));
        int n = 0;
        f >> n;
        if (!InCpuList(list, n)) continue;
        // user nice system idle iowait irq softirq steal: idle and iowait are not busy.
        long long v[8] = {};
        for (long long& x : v) f >> x;
        busy += v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
    }
    return busy;
}

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void SleepUntil(long long ns) {
    const timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

struct Sample {
    std::vector<long long> procTicks;
    std::vector<std::map<int, ThreadTime>> threads;
    long long coreTicks = 0;
};

Sample Take(const std::vector<Watched>& watched, const std::string& cores) {
    Sample s;
    for (const Watched& w : watched) {
        s.procTicks.push_back(StatTicks("/proc/" + std::to_string(w.pid) + "/stat"));
        s.threads.push_back(Threads(w.pid));
    }
    if (cores != "-") s.coreTicks = CoreTicks(cores);
    return s;
}

void Print(int second, long long endNs, const std::vector<Watched>& watched, const Sample& a,
           const Sample& b, const std::string& cores, double msPerTick) {
    std::printf("T %d %lld\n", second, endNs);
    for (size_t i = 0; i < watched.size(); ++i) {
        if (a.procTicks[i] < 0 || b.procTicks[i] < 0) continue;
        const char* label = watched[i].label.c_str();
        double sum = 0;
        for (const auto& [tid, t] : b.threads[i]) {
            const auto before = a.threads[i].find(tid);
            const bool started = before == a.threads[i].end();
            const double ms = static_cast<double>(t.ns - (started ? 0 : before->second.ns)) / 1e6;
            sum += ms;
            if (ms >= 0.05)
                std::printf("H %d %s %d %s%s %.2f\n", second, label, tid, started ? "+" : "",
                            t.name.c_str(), ms);
        }
        std::printf("P %d %s %.2f\n", second, label, sum);
        std::printf("K %d %s %.0f\n", second, label,
                    static_cast<double>(b.procTicks[i] - a.procTicks[i]) * msPerTick);
    }
    if (cores != "-")
        std::printf("C %d %.0f\n", second,
                    static_cast<double>(b.coreTicks - a.coreTicks) * msPerTick);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: cpu-timeline SECONDS CORES LABEL=PID...\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const std::string cores = argv[2];
    std::vector<Watched> watched;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "cpu-timeline: %s is not LABEL=PID\n", argv[i]);
            return 2;
        }
        watched.push_back({arg.substr(0, eq), std::atoi(arg.c_str() + eq + 1)});
    }
    const double msPerTick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    long long next = MonotonicNs();
    Sample before = Take(watched, cores);
    for (int second = 1; second <= seconds; ++second) {
        next += 1000000000LL;
        SleepUntil(next);
        Sample after = Take(watched, cores);
        Print(second, next, watched, before, after, cores, msPerTick);
        before = std::move(after);
    }
    return 0;
}
