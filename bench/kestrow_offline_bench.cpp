// kestrow-offline over one hour of 16-bit samples (720,000 at 200 per second): the dialog's
// pipeline and analysis, the robust estimate of every window, the text and the CSV table.
// Prints the median of several runs; a plain program, as the phases are whole runs. Then the
// tool's peak memory (max RSS) over that hour and over forty hours (about 200 MB of digits):
// the tool reads as a stream, so the two stay close.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/kestrow_offline/offline_run.h"
#include "tools/sensor_sim/pulse_wave.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

#ifdef ORV_KESTROW_OFFLINE
// Runs kestrow-offline over path; its peak resident memory in KiB, -1 on failure.
long ToolMaxRssKiB(const std::string& path) {
    std::fflush(stdout);  // the child must not write the parent's buffered lines again
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execl(ORV_KESTROW_OFFLINE, ORV_KESTROW_OFFLINE, "--16bit", "--restart", path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}
#endif

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    orv::WaveSettings settings;
    settings.real = orv::WaveRealism::Typical();
    settings.real.motionPerMinute = 1;
    orv::CPulseWave wave(settings);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "kestrow_offline_bench";
    std::filesystem::create_directories(dir);
    const std::filesystem::path record = dir / "hour.txt", table = dir / "hour.csv";
    {
        std::ofstream out(record, std::ios::binary);
        for (int i = 0; i < 720000; ++i)
            out << wave.Next(200, orv::kReferenceGain, 0, true) << " \r\n";
    }

    std::vector<double> read, run, csv, whole;
    std::size_t blocks = 0, textBytes = 0;
    for (int round = 0; round < 7; ++round) {
        const auto t0 = Clock::now();
        std::vector<int> samples;
        std::string error;
        if (!orv::ReadSampleFile(record.string(), samples, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const auto t1 = Clock::now();
        orv::OfflineOptions options;
        options.is16Bit = 1;
        options.restart = true;
        std::ostringstream text;
        const orv::OfflineResult result = orv::RunOffline(samples, options, text);
        const auto t2 = Clock::now();
        std::ofstream out(table, std::ios::binary);
        orv::WriteCsv(result, out);
        out.close();
        const auto t3 = Clock::now();
        read.push_back(Ms(t1 - t0));
        run.push_back(Ms(t2 - t1));
        csv.push_back(Ms(t3 - t2));
        whole.push_back(Ms(t3 - t0));
        blocks = result.blocks.size();
        textBytes = text.str().size();
    }
    std::printf(
        "one hour of 16-bit samples (720000), %zu blocks, %zu bytes of text; median of 7 runs:\n",
        blocks, textBytes);
    std::printf("  read the record file              %7.1f ms\n", Median(read));
    std::printf("  pipeline, analysis, robust, text  %7.1f ms\n", Median(run));
    std::printf("  CSV table                         %7.1f ms\n", Median(csv));
    std::printf("  whole run                         %7.1f ms\n", Median(whole));
#ifdef ORV_KESTROW_OFFLINE
    const std::filesystem::path big = dir / "forty-hours.txt";
    {
        std::ifstream hour(record, std::ios::binary);
        std::stringstream text;
        text << hour.rdbuf();
        std::ofstream out(big, std::ios::binary);
        for (int i = 0; i < 40; ++i) out << text.str();
    }
    std::printf("kestrow-offline's max RSS (--16bit --restart):\n");
    std::printf("  one hour     (%6.1f MB file)   %7ld KiB\n",
                static_cast<double>(std::filesystem::file_size(record)) / 1e6,
                ToolMaxRssKiB(record.string()));
    std::printf("  forty hours  (%6.1f MB file)   %7ld KiB\n",
                static_cast<double>(std::filesystem::file_size(big)) / 1e6,
                ToolMaxRssKiB(big.string()));
#endif
    std::filesystem::remove_all(dir);
    return 0;
}
