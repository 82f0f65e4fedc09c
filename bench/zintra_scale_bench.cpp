// How zintra's cost grows with the number of sensors: sensor-sim plays 1 to 256 sensors at
// 50 frames/s each on a line without a baud limit (as a USB receiver delivers), and one target
// listens: the engine alone (the link owner with its frame handling, no window), the dialog
// (offscreen, or on the X server DISPLAY names when QT_QPA_PLATFORM=xcb) or zintra-capture with
// both logs and EDF+ files. Over a steady window each row prints the frames handled a second,
// the CPU per 1,000 frames, the wake-ups a second (context switches of all the target's
// threads), the resident size and the frames lost (gaps in each sensor's frame counter, and
// so the frames a full staging ring cost). A soak samples the resident size of 256 sensors over
// minutes.
//
//   bench_zintra_scale [seconds per row, default 10] [engine|dialog|capture ...]
//   bench_zintra_scale --soak MINUTES [engine|dialog|capture]
//
// Run by hand (bench/zintra_scale.sh runs it on one core); never part of the tests.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/wait.h"
#include "tests/tools/sensor_sim/sim_process.h"
#include "wireless/engine/frame_assembly.h"
#include "zintra/qt/zintra_dlg.h"
#include "zintra/zintra_layout.h"
#include "zintra/zintra_link.h"

namespace orv {
namespace {

constexpr int kCom = 78;
constexpr int kWarmMs = 2000;  // every sensor heard, the strip and the files made

// What /proc tells of a process: the CPU time and context switches of its live threads (each
// thread's schedstat is in nanoseconds, finer than the clock ticks of stat), resident kB.
struct ProcFigures {
    long long cpuNs = 0;
    long long switches = 0;
    long long rssKb = 0;
};

long long FieldOf(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
    return 0;
}

ProcFigures Sample(pid_t pid) {
    ProcFigures f;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", ec)) {
        const std::string t = task.path().string();
        long long ns = 0;
        std::ifstream(t + "/schedstat") >> ns;
        f.cpuNs += ns;
        f.switches += FieldOf(t + "/status", "voluntary_ctxt_switches:") +
                      FieldOf(t + "/status", "nonvoluntary_ctxt_switches:");
    }
    f.rssKb = FieldOf(dir + "/status", "VmRSS:");
    return f;
}

// Frames handled and lost, from each sensor's frame counter (byte 5), on the manager thread.
class CFrameCounter {
  public:
    void Add(const std::uint8_t* frame, int length) {
        if (!IsIntact(frame, length)) return;
        const int addr = frame[kFrameAddrByte];
        const int counter = frame[5];
        if (last_[static_cast<size_t>(addr)] >= 0)
            lost_ += static_cast<unsigned>((counter - last_[static_cast<size_t>(addr)] - 1) & 0xFF);
        last_[static_cast<size_t>(addr)] = counter;
        ++frames_;
    }
    std::uint64_t Frames() const { return frames_.load(); }
    std::uint64_t Lost() const { return lost_.load(); }

  private:
    std::array<int, 256> last_ = [] {
        std::array<int, 256> a{};
        a.fill(-1);
        return a;
    }();
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::uint64_t> lost_{0};
};

// A target listening to the simulator: started, then asked for its figures now and then.
class ITarget {
  public:
    virtual ~ITarget() = default;
    virtual bool Start(SimProcess& sim) = 0;
    // Lets the target run for ms (its own event loop or wait).
    virtual void Run(int ms) = 0;
    virtual pid_t Pid() const { return ::getpid(); }
    virtual std::uint64_t Frames() = 0;
    virtual std::uint64_t Lost() = 0;
    virtual void Stop() = 0;
};

class CEngineTarget : public ITarget {
  public:
    bool Start(SimProcess&) override {
        link_.SetFrameObserver([this](const std::uint8_t* f, int n, Tick) { counter_.Add(f, n); });
        return link_.Open(kCom, 115200);
    }
    void Run(int ms) override {
        ViewBatch batch;
        for (const Deadline d(ms); !d.Expired();) {
            WaitForAny({link_.WakeUp()}, std::max(1, d.RemainingMs()));
            link_.Take(batch);
        }
    }
    std::uint64_t Frames() override { return counter_.Frames(); }
    std::uint64_t Lost() override { return counter_.Lost(); }
    void Stop() override { link_.Close(); }

  private:
    CFrameCounter counter_;
    CZintraLink link_;
};

class CBenchPrompts : public IPrompts {
  public:
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return next; }
    std::string next;
};

class CDialogTarget : public ITarget {
  public:
    bool Start(SimProcess& sim) override {
        ZintraEnvironment env;
        env.prompts = &prompts_;
        env.settingsPath = sim.Path("zintra.ini");
        dlg_ = std::make_unique<CZintraDlg>(std::move(env));
        dlg_->show();
        dlg_->Link().SetFrameObserver(
            [this](const std::uint8_t* f, int n, Tick) { counter_.Add(f, n); });
        auto* ports = static_cast<QComboBox*>(dlg_->Item(IDC_Z_PORT));
        ports->setCurrentIndex(ports->findText(QString("COM%1").arg(kCom)));
        static_cast<QPushButton*>(dlg_->Item(IDC_Z_OPEN))->click();
        if (!dlg_->IsOpen()) return false;
        prompts_.next = sim.Path("pro.txt");
        static_cast<QPushButton*>(dlg_->Item(IDC_Z_SAVE_PROTOCOL))->click();
        prompts_.next = sim.Path("data.txt");
        static_cast<QPushButton*>(dlg_->Item(IDC_Z_SAVE_DATA))->click();
        return true;
    }
    void Run(int ms) override {
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::uint64_t Frames() override { return counter_.Frames(); }
    std::uint64_t Lost() override { return counter_.Lost(); }
    void Stop() override {
        static_cast<QPushButton*>(dlg_->Item(IDC_Z_OPEN))->click();
        dlg_.reset();
    }

  private:
    CBenchPrompts prompts_;
    CFrameCounter counter_;
    std::unique_ptr<CZintraDlg> dlg_;
};

// zintra-capture as users run it, with both logs and EDF+ files; its protocol log is counted.
class CCaptureTarget : public ITarget {
  public:
    bool Start(SimProcess& sim) override {
        pro_ = sim.Path("pro.txt");
        const std::string com = std::to_string(kCom), pro = pro_, data = sim.Path("data.txt"),
                          edf = sim.Path("edf"), out = sim.Path("capture.out");
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(126);
            ::execl(ORV_ZINTRA_CAPTURE, ORV_ZINTRA_CAPTURE, "--com", com.c_str(), "--protocol-log",
                    pro.c_str(), "--data-log", data.c_str(), "--edf-dir", edf.c_str(), "--report",
                    "60", nullptr);
            ::_exit(127);
        }
        return pid_ > 0;
    }
    void Run(int ms) override { Sleep(static_cast<Tick>(ms)); }
    pid_t Pid() const override { return pid_; }
    std::uint64_t Frames() override {
        Count();
        return frames_;
    }
    std::uint64_t Lost() override {
        Count();
        return counter_.Lost();
    }
    void Stop() override {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    // Reads the protocol log's new whole lines ("F0 C0 1A ..."), frame by frame.
    void Count() {
        std::ifstream in(pro_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(read_));
        std::vector<std::uint8_t> f;
        for (std::string line; std::getline(in, line);) {
            if (in.eof()) break;  // a line still being written
            read_ += line.size() + 1;
            f.clear();
            std::istringstream hex(line);
            for (unsigned b; hex >> std::hex >> b;) f.push_back(static_cast<std::uint8_t>(b));
            counter_.Add(f.data(), static_cast<int>(f.size()));
            ++frames_;
        }
    }

    pid_t pid_ = -1;
    std::string pro_;
    size_t read_ = 0;
    std::uint64_t frames_ = 0;
    CFrameCounter counter_;
};

std::unique_ptr<ITarget> MakeTarget(const std::string& name) {
    if (name == "engine") return std::make_unique<CEngineTarget>();
    if (name == "dialog") return std::make_unique<CDialogTarget>();
    if (name == "capture") return std::make_unique<CCaptureTarget>();
    return nullptr;
}

struct Run {
    SimProcess sim;
    std::unique_ptr<ITarget> target;
    Run(const std::string& name, int sensors)
        : sim("scale-" + name + "-" + std::to_string(sensors)), target(MakeTarget(name)) {}
    bool Start(int sensors) {
        return sim.Start(kCom, {"wireless", "--sensors", std::to_string(sensors), "--baud", "0"}) &&
               target->Start(sim);
    }
};

void PrintRow(const std::string& name, int sensors, int seconds) {
    Run run(name, sensors);
    if (!run.Start(sensors)) {
        std::printf("%-8s %4d  did not start\n", name.c_str(), sensors);
        return;
    }
    run.target->Run(kWarmMs);
    const ProcFigures a = Sample(run.target->Pid());
    const std::uint64_t frames0 = run.target->Frames(), lost0 = run.target->Lost();
    const auto start = std::chrono::steady_clock::now();
    run.target->Run(seconds * 1000);
    const ProcFigures b = Sample(run.target->Pid());
    // The window as it was: an event loop's timer may end it a few per cent late.
    const double windowS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t frames = run.target->Frames() - frames0;
    const std::uint64_t lost = run.target->Lost() - lost0;
    run.target->Stop();
    const double cpuMs = static_cast<double>(b.cpuNs - a.cpuNs) / 1e6;
    std::printf("%-8s %4d  %8.0f  %8.2f ms  %7.0f  %7lld kB  %6llu\n", name.c_str(), sensors,
                static_cast<double>(frames) / windowS,
                frames ? cpuMs * 1000.0 / static_cast<double>(frames) : 0.0,
                static_cast<double>(b.switches - a.switches) / windowS, b.rssKb,
                static_cast<unsigned long long>(lost));
    std::fflush(stdout);
}

void Soak(const std::string& name, int minutes) {
    Run run(name, 256);
    if (!run.Start(256)) {
        std::printf("%s: did not start\n", name.c_str());
        return;
    }
    std::printf("soak: %s, 256 sensors, %d min; resident size every 30 s\n", name.c_str(), minutes);
    std::fflush(stdout);
    for (int s = 0; s <= minutes * 60; s += 30) {
        if (s > 0) run.target->Run(30000);
        std::printf("  %5d s  %7lld kB  %10llu frames  %llu lost\n", s,
                    Sample(run.target->Pid()).rssKb,
                    static_cast<unsigned long long>(run.target->Frames()),
                    static_cast<unsigned long long>(run.target->Lost()));
        std::fflush(stdout);
    }
    run.target->Stop();
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--soak") {
        orv::Soak(args.size() > 2 ? args[2] : "engine", std::max(1, std::atoi(args[1].c_str())));
        return 0;
    }
    int seconds = 10;
    if (!args.empty() && std::atoi(args[0].c_str()) > 0) {
        seconds = std::atoi(args[0].c_str());
        args.erase(args.begin());
    }
    if (args.empty()) args = {"engine", "dialog", "capture"};
    std::printf(
        "%d s a row after %d s of warm-up; 50 frames/s a sensor, 4 samples a frame, "
        "no baud limit; platform %s\n",
        seconds, orv::kWarmMs / 1000, qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("target  sensors frames/s  cpu/1000 fr  wakes/s   resident   lost\n");
    std::fflush(stdout);  // before any child inherits the buffer
    for (const std::string& name : args)
        for (int sensors : {1, 5, 20, 64, 128, 256}) orv::PrintRow(name, sensors, seconds);
    return 0;
}
