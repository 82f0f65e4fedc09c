// kestrow against the sensor simulator on a pseudo-terminal: open COM3, read the serial number,
// start, let automatic gain and automatic stop run on a 72 bpm wave, and compare the recording
// with what the simulator sent; once more with the robust pulse rate shown in the PR text; and
// with live heart-rate variability on intervals of known SDNN and RMSSD until it is shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kestrow/qt/kestrow_dlg.h"
#include "platform/port_map.h"
#include "pulse/link/serial_comm_port.h"
#include "tests/ui/qt/qt_app.h"
#include "tools/kestrow_headless/console_prompts.h"
#include "tools/kestrow_headless/headless_driver.h"
#include "tools/kestrow_headless/qt_headless_dialog.h"
#include "tools/kestrow_headless/wait_for.h"

namespace orv {
namespace {

QApplication& App() { return TestApp(); }

// Answers the save prompt with a fixed path and keeps the text of each message box, so a run needs
// nobody at the screen and the test can require that no box came up.
struct SavePrompts : IPrompts {
    std::string path;
    std::vector<std::string> boxes;
    void MessageBox(const std::string& text) override { boxes.push_back(text); }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return path; }
};

// The simulator as a child process, ended with SIGTERM so that it flushes its log.
class Simulator {
  public:
    // The program path goes in front because execv takes it from argv[0]. The pointers in argv
    // point into the child's own copy of args, which lives until execv replaces the process.
    explicit Simulator(std::vector<std::string> args) {
        args.insert(args.begin(), ORV_SENSOR_SIM);
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child inherited from the test process.
            _exit(127);
        }
    }
    ~Simulator() { Stop(); }
    // Waits for the child to end, so its log is complete on return. Setting pid_ to -1 makes the
    // destructor's second call do nothing. The guard also covers a failed fork, where kill(-1)
    // would signal every process this user may signal.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Mode {
    bool wide;
    bool robust;
    const char* name;
    friend void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }
};

class KestrowE2E : public ::testing::TestWithParam<Mode> {};

TEST_P(KestrowE2E, AutomaticGainAndStopOnA72BpmWave) {
    App();
    const bool wide = GetParam().wide;
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Set before the simulator is forked, so the child inherits the same value.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    const std::string sent = root + "/sent.txt";
    std::vector<std::string> args{"pulse", "--com", "3", "--bpm", "72", "--sample-log", sent};
    if (wide) args.push_back("--16bit");
    Simulator sim(args);
    // The child starts on its own time, so opening the port before the link exists would fail.
    ASSERT_TRUE(WaitFor([] { return std::filesystem::is_symlink(PortMapDir() + "/COM3"); }, 5000))
        << "the simulator did not register COM3";

    SavePrompts prompts;
    prompts.path = root + "/rec.txt";
    // Declared outside the block because the checks run after the dialog, port and view are gone.
    HeadlessResult r;
    {
        CSerialCommPort serial;
        CWatchedPort port(serial);
        // Each object here refers to the one before it, so they must be destroyed in reverse order
        // of declaration.
        CKestrowDlg dlg(port, prompts, KestrowPaths::In(root));
        dlg.show();
        CQtHeadlessDialog view(dlg);
        r = RunHeadless(view, port, HeadlessPlan{3, true, 90000, GetParam().robust});
        dlg.EndDialog();
    }
    // Must come before sent.txt is read, since the simulator flushes its log on SIGTERM.
    sim.Stop();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.serial, wide ? "40345678" : "12345678");
    EXPECT_NEAR(r.pulseRate, 72, 3) << "the dialog's own figure, whichever the PR text shows";
    if (GetParam().robust) {
        EXPECT_TRUE(r.robust.confident);
        EXPECT_NEAR(r.robust.bpm, 72, 2);
        EXPECT_EQ(r.shownRate, ShownRate(r.robust));
    } else {
        EXPECT_EQ(r.shownRate, r.pulseRate);
    }
    EXPECT_GT(r.amplitude, 0);
    EXPECT_TRUE(r.stopSent);
    EXPECT_TRUE(prompts.boxes.empty());
    const std::string recorded = ReadAll(prompts.path);
    // Without this, two missing or empty files would compare as equal below.
    EXPECT_GT(recorded.size(), 1000u);
    EXPECT_EQ(recorded, ReadAll(sent)) << "the record file holds every sample the simulator sent";
}

// 录存 clicked while sampling runs, its prompt answered only after the automatic stop came under
// it: the file holds everything from the click on, and the next run goes on into it.
TEST(KestrowE2ELateRecord, PromptAnsweredAfterTheAutomaticStopKeepsItsSamples) {
    App();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    const std::string sent = root + "/sent.txt";
    Simulator sim({"pulse", "--com", "3", "--bpm", "72", "--sample-log", sent});
    ASSERT_TRUE(WaitFor([] { return std::filesystem::is_symlink(PortMapDir() + "/COM3"); }, 5000));
    CConsolePrompts prompts(root + "/rec.txt");
    HeadlessResult r;
    {
        CSerialCommPort serial;
        CWatchedPort port(serial);
        CKestrowDlg dlg(port, prompts, KestrowPaths::In(root));
        dlg.show();
        CQtHeadlessDialog view(dlg);
        HeadlessPlan plan;
        plan.recordLate = true;
        r = RunHeadless(view, port, plan, &prompts);
        dlg.EndDialog();
    }
    sim.Stop();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.stopUnderPrompt);
    EXPECT_TRUE(r.secondRun);
    const std::string recorded = ReadAll(root + "/rec.txt");
    const std::string all = ReadAll(sent);
    // Two runs' samples, the file being the simulator's log from the click on.
    EXPECT_GT(std::count(recorded.begin(), recorded.end(), '\n'), 3000);
    ASSERT_LE(recorded.size(), all.size());
    EXPECT_EQ(recorded, all.substr(all.size() - recorded.size()));
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(SampleModes, KestrowE2E,
                         ::testing::Values(Mode{false, false, "EightBit"},
                                           Mode{true, false, "SixteenBit"},
                                           Mode{false, true, "EightBitRobustRateShown"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Intervals with an SDNN of 45 ms and an RMSSD of 35 ms at 72 bpm: sampling goes on without the
// automatic stop until the last minute is trusted; the figures shown are the live ones, near
// the simulator's (a pulse wave's timing adds a little beat-to-beat noise to RMSSD).
TEST(KestrowHrvE2E, RmssdAndSdnnAreShownOnceTheLastMinuteIsTrusted) {
    App();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    Simulator sim({"pulse", "--com", "3", "--bpm", "72", "--hrv-sdnn", "45", "--hrv-rmssd", "35"});
    ASSERT_TRUE(WaitFor([] { return std::filesystem::is_symlink(PortMapDir() + "/COM3"); }, 5000))
        << "the simulator did not register COM3";
    SavePrompts prompts;
    HeadlessResult r;
    {
        CSerialCommPort serial;
        CWatchedPort port(serial);
        CKestrowDlg dlg(port, prompts, KestrowPaths::In(root));
        dlg.show();
        CQtHeadlessDialog view(dlg);
        HeadlessPlan plan;
        plan.timeoutMs = 150000;
        plan.hrv = true;
        r = RunHeadless(view, port, plan);
        dlg.EndDialog();
    }
    sim.Stop();
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.hrv.trusted);
    EXPECT_EQ(r.hrvShown.state, HrvText::State::Shown);
    EXPECT_EQ(r.hrvShown.rmssdMs, std::lround(r.hrv.rmssdMs));
    EXPECT_EQ(r.hrvShown.sdnnMs, std::lround(r.hrv.sdnnMs));
    EXPECT_NEAR(r.hrv.sdnnMs, 45, 12);
    EXPECT_NEAR(r.hrv.rmssdMs, 35, 12);
    EXPECT_TRUE(r.stopSent) << "the run stops itself once the figures are shown";
    EXPECT_NEAR(r.pulseRate, 72, 4);
}

}  // namespace
}  // namespace orv
