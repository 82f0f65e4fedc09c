// The zintra dialog (offscreen) against the simulator: the CPU the whole program takes at the
// saturated 115200-baud line with 20 sensors, and the frames per second it handles when the
// simulator writes as fast as the pseudo-terminal takes them. Frames lost are counted against
// the simulator's own log of every intact frame it sent, with both logs on.
//
//   bench_zintra_dialog [seconds per phase, default 10]
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/sensor_sim/sim_process.h"
#include "zintra/qt/zintra_dlg.h"
#include "zintra/zintra_layout.h"

namespace orv {
namespace {

constexpr int kCom = 76;

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Logs go to files the bench names; messages go to stderr.
class BenchPrompts : public IPrompts {
  public:
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return next; }
    std::string next;
};

// The intact frames the dialog's link has handled, as its sensor table counts them.
std::uint64_t HandledFrames(CZintraDlg& dlg) {
    return dlg.Model().WithDevices([](const CDeviceTable& table) {
        std::uint64_t frames = 0;
        for (int i = 0; i < table.Size(); ++i) frames += table.At(i).frames;
        return frames;
    });
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Frames of sent (from the first one logged on) missing from logged, and logged lines that
// match nothing sent.
struct Loss {
    size_t missing = 0;
    size_t unmatched = 0;
};

Loss CompareLogs(const std::vector<std::string>& logged, const std::vector<std::string>& sent) {
    Loss loss;
    if (logged.empty()) return loss;
    size_t i = 0;
    while (i < sent.size() && sent[i] != logged.front()) ++i;
    size_t j = 0;
    for (; i < sent.size() && j < logged.size(); ++i) {
        if (sent[i] == logged[j]) {
            ++j;
        } else {
            ++loss.missing;
        }
    }
    loss.unmatched = logged.size() - j;
    return loss;
}

void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// n sensors sending every periodMs with the given number of samples each.
std::vector<std::string> Sensors(int n, int periodMs, int samples) {
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i) {
        args.push_back("--sensor");
        args.push_back("addr=" + std::to_string(i + 1) + ",battery=" + std::to_string(50 + i) +
                       ",period=" + std::to_string(periodMs) +
                       ",samples=" + std::to_string(samples));
    }
    return args;
}

void RunPhase(const char* name, std::vector<std::string> simArgs, bool logs, int seconds) {
    SimProcess sim(std::string("bench-") + std::to_string(::getpid()));
    simArgs.insert(simArgs.begin(), "wireless");
    simArgs.insert(simArgs.end(), {"--frame-log", sim.Path("frames.txt")});
    if (!sim.Start(kCom, simArgs)) {
        std::printf("%s: the simulator did not start\n", name);
        return;
    }
    BenchPrompts prompts;
    ZintraEnvironment env;
    env.prompts = &prompts;
    env.settingsPath = sim.Path("zintra.ini");
    CZintraDlg dlg(std::move(env));
    dlg.show();
    auto* ports = static_cast<QComboBox*>(dlg.Item(IDC_Z_PORT));
    ports->setCurrentIndex(ports->findText(QString("COM%1").arg(kCom)));
    static_cast<QPushButton*>(dlg.Item(IDC_Z_OPEN))->click();
    if (!dlg.IsOpen()) {
        std::printf("%s: the link did not open\n", name);
        return;
    }
    if (logs) {
        prompts.next = sim.Path("pro.txt");
        static_cast<QPushButton*>(dlg.Item(IDC_Z_SAVE_PROTOCOL))->click();
        prompts.next = sim.Path("data.txt");
        static_cast<QPushButton*>(dlg.Item(IDC_Z_SAVE_DATA))->click();
    }
    RunEventLoop(500);  // the strip fills; measure the steady state

    const std::uint64_t frames0 = HandledFrames(dlg);
    const double cpu0 = CpuSeconds();
    RunEventLoop(seconds * 1000);
    const double cpu = CpuSeconds() - cpu0;
    const std::uint64_t frames = HandledFrames(dlg) - frames0;
    static_cast<QPushButton*>(dlg.Item(IDC_Z_OPEN))->click();
    sim.Stop();

    std::printf("%-34s %7.0f frames/s  cpu %5.1f%% of a core  %d sensors listed  overrun %llu B",
                name, static_cast<double>(frames) / seconds, 100.0 * cpu / seconds,
                dlg.DeviceList().count(), static_cast<unsigned long long>(dlg.OverrunBytes()));
    if (logs) {
        const std::vector<std::string> logged = ReadLines(sim.Path("pro.txt"));
        const Loss loss = CompareLogs(logged, ReadLines(sim.Path("frames.txt")));
        std::printf("  protocol log %zu frames, lost %zu, unmatched %zu", logged.size(),
                    loss.missing, loss.unmatched);
    }
    std::printf("\n");
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QApplication app(argc, argv);
    std::printf(
        "zintra dialog (offscreen) against sensor-sim, %d s per phase, this process's CPU\n",
        seconds);
    // 20 sensors asking for 56 kB/s: the 115200-baud line (11.5 kB/s) is full all the time.
    const std::vector<std::string> twenty = orv::Sensors(20, 10, 20);
    orv::RunPhase("115200 baud, 20 sensors, logs off", twenty, false, seconds);
    orv::RunPhase("115200 baud, 20 sensors, logs on", twenty, true, seconds);
    // Every sensor every millisecond at the simulator's fastest line (4 Mbaud, 400 kB/s).
    std::vector<std::string> flood = orv::Sensors(40, 1, 20);
    flood.insert(flood.end(), {"--baud", "4000000"});
    orv::RunPhase("4 Mbaud, 40 sensors, logs on", flood, true, seconds);
    return 0;
}
