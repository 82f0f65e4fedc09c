// kestrow under load, offscreen: the CPU it takes to receive a 16-bit stream at 500 samples per
// second for 20 s (from the sensor simulator), and the time from a byte written on the line to
// its sample reaching the wave view. A plain program: it prints figures and never fails on them.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "kestrow/control_ids.h"
#include "kestrow/qt/kestrow_dlg.h"
#include "platform/port_map.h"
#include "platform/pseudo_terminal.h"
#include "pulse/link/serial_comm_port.h"
#include "tools/kestrow_headless/headless_driver.h"
#include "tools/kestrow_headless/wait_for.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {
namespace {

// Drives the real dialog through its own controls and times it from inside the same process.
// LatencyToView plays the sensor itself on a pseudo-terminal registered as COM5, while CpuAt500Hz
// forks the simulator, which appears as COM3. Both press buttons with Click and use WaitFor to let
// each step take effect before the next. Messages go to stderr and a save request is declined, so
// no prompt can hold up a run. main has to point XDG_CONFIG_HOME at a temporary directory first,
// as the port links live below it.
struct NoPrompts : IPrompts {
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "[message] %s\n", text.c_str());
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return std::nullopt; }
};

// User plus system time over all threads of this process; the forked simulator's time is not in
// it.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Click(CKestrowDlg& dlg, int id) { static_cast<QAbstractButton*>(dlg.Item(id))->click(); }

// Entry 0 of the list is COM1, so COM3 is index 2. The serial-number field fills only once the
// sensor has answered, which makes it the sign of a working link; false after five seconds without
// one.
bool OpenAndWaitSerial(CKestrowDlg& dlg, int com) {
    auto* ports = static_cast<QComboBox*>(dlg.Item(IDC_PORT));
    ports->setCurrentIndex(com - 1);
    Click(dlg, IDC_OPEN);
    return WaitFor([&] { return !dlg.ItemText(IDC_SERIAL).empty(); }, 5000);
}

// Returns 0 only if the measurement ran, 1 if the port never appeared or the sensor did not
// answer.
int CpuAt500Hz(const std::string& root) {
    const pid_t sim = fork();
    if (sim == 0) {
        execl(ORV_SENSOR_SIM, ORV_SENSOR_SIM, "pulse", "--16bit", "--com", "3",
              static_cast<char*>(nullptr));
        // Reached only when the exec fails; _exit leaves alone the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    int status = 1;
    // The link shows that the simulator has its port ready, so the dialog does not try to open a
    // missing one.
    if (WaitFor([] { return std::filesystem::is_symlink(PortMapDir() + "/COM3"); }, 5000)) {
        CSerialCommPort serial;
        CWatchedPort port(serial);
        NoPrompts prompts;
        CKestrowDlg dlg(port, prompts, KestrowPaths::In(root));
        dlg.show();
        if (OpenAndWaitSerial(dlg, 3)) {
            auto* rate = static_cast<QComboBox*>(dlg.Item(IDC_RATE));
            rate->setCurrentIndex(3);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
            // signal is sent by hand.
            emit rate->activated(3);  // 500 Hz
            // Start is pressed once no command is pending, or after two seconds at the latest.
            WaitFor([&] { return dlg.Core().decoder().pendingCmd == 0; }, 2000);
            Click(dlg, IDC_START);
            WaitFor([&] { return dlg.Core().Running() != 0; }, 2000);
            // A condition that is never true turns WaitFor into a pause of its full timeout.
            WaitFor([] { return false; }, 1000);  // settle
            // Both clocks start after the settling time, so opening the port and starting up stay
            // out of the figure.
            const double cpu0 = CpuSeconds(), wall0 = NowSeconds();
            const long long bytes0 = port.bytesIn;
            WaitFor([] { return false; }, 20000);
            const double cpu = CpuSeconds() - cpu0, wall = NowSeconds() - wall0;
            // Two bytes make a sample: 20,000 bytes in 20 s are 500 samples per second.
            const double rate16 = static_cast<double>(port.bytesIn - bytes0) / 2 / wall;
            std::printf(
                "receive, 16-bit at 500 samples/s for %.1f s: %.0f samples/s received, "
                "view shows %u pt/s, CPU %.2f %% of one core (%.1f ms per second)\n",
                wall, rate16, dlg.WaveView()->Snapshot().sampleRate, 100.0 * cpu / wall,
                1000.0 * cpu / wall);
            Click(dlg, IDC_STOP);
            status = 0;
        }
        dlg.EndDialog();
    }
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    if (status) std::fprintf(stderr, "kestrow bench: the simulator did not answer\n");
    return status;
}

// Times one sample at a time. The sensor is played as an 8-bit one, so each byte written is one
// sample and must move the view's point count.
int LatencyToView(const std::string& root) {
    CPseudoTerminal pty;
    if (!pty.Open() || !RegisterComPort(5, pty.SlaveName())) return 1;
    CSerialCommPort serial;
    NoPrompts prompts;
    CKestrowDlg dlg(serial, prompts, KestrowPaths::In(root));
    dlg.show();
    auto* ports = static_cast<QComboBox*>(dlg.Item(IDC_PORT));
    ports->setCurrentIndex(4);
    Click(dlg, IDC_OPEN);
    // Play the sensor: answer the serial-number request with an 8-bit serial number.
    std::uint8_t in[16];
    WaitFor([&] { return pty.ReadSome(in, sizeof in) > 0; }, 2000);
    const std::uint8_t reply[] = {0x20, 0x31, 0x78, 0x56, 0x34, 0x12};
    pty.WriteSome(reply, sizeof reply);
    // The reply must be taken in before the first timed byte, or that byte could be read as part
    // of it.
    WaitFor([&] { return !dlg.ItemText(IDC_SERIAL).empty(); }, 2000);
    std::vector<double> us;
    for (int i = 0; i < 2000; ++i) {
        const int before = dlg.WaveView()->Snapshot().pointCount;
        // Runs from 40 to 189 and starts over, so neighbouring samples differ and the value fits a
        // byte.
        const std::uint8_t sample = static_cast<std::uint8_t>(40 + i % 150);
        const auto t0 = std::chrono::steady_clock::now();
        pty.WriteSome(&sample, 1);
        // Sleeps in the event loop until something happens instead of spinning, so the time
        // includes waking this thread, as in normal use.
        while (dlg.WaveView()->Snapshot().pointCount == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        // Keeps the samples apart, outside the timed span.
        usleep(2000);
    }
    std::sort(us.begin(), us.end());
    // Rounds the rank down: of 2000 sorted values, 0.99 picks index 1979.
    auto at = [&](double q) {
        return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))];
    };
    std::printf(
        "latency, byte written on the line -> sample in the wave view (%zu samples): "
        "median %.0f us, p90 %.0f us, p99 %.0f us, max %.0f us\n",
        us.size(), at(0.5), at(0.9), at(0.99), us.back());
    dlg.EndDialog();
    UnregisterComPort(5, pty.SlaveName());
    return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the variable when constructed. A platform the
    // user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The simulator inherits this too, so it registers COM3 where this process looks for it.
    setenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit().constData(), 1);
    const std::string root = dir.path().toStdString();
    int status = orv::LatencyToView(root);
    // The second benchmark runs even if the first failed; the exit status tells of either.
    status |= orv::CpuAt500Hz(root);
    return status;
}
