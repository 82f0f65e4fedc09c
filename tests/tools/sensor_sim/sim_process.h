#pragma once
// Runs sensor-sim in a private port map folder and opens its port through the serial layer.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/device_monitor.h"
#include "platform/port_map.h"
#include "platform/serial_line.h"

namespace orv {

class SimProcess {
  public:
    explicit SimProcess(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() /
               ("orv-sim-" + std::to_string(::getpid()) + "-" + tag)) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~SimProcess() {
        Stop();
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Starts the simulator and waits until its COM link appears; false if it never does.
    bool Start(int com, std::vector<std::string> args) {
        CDeviceMonitor monitor;
        if (!monitor.Start(CDeviceMonitor::Watch::PortMapOnly)) return false;
        args.insert(args.begin(), ORV_SENSOR_SIM);
        args.insert(args.end(), {"--com", std::to_string(com)});
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string name = "COM" + std::to_string(com);
        for (const Deadline d(5000); !d.Expired();) {
            pollfd p{monitor.Events().Fd(), POLLIN, 0};
            if (::poll(&p, 1, d.RemainingMs()) <= 0) break;
            for (const DeviceEvent& e : monitor.TakeEvents()) {
                if (e.kind == DeviceEvent::Kind::Arrival && e.name == name) return true;
            }
        }
        return false;
    }

    // Ends the simulator as Ctrl-C would; returns its exit status.
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

// Reads from line into out until it holds at least want bytes or timeoutMs passes.
inline void ReadAtLeast(CSerialLine& line, std::vector<std::uint8_t>& out, size_t want,
                        int timeoutMs) {
    std::uint8_t buf[512];
    for (const Deadline d(timeoutMs); out.size() < want && !d.Expired();) {
        pollfd p{line.Input().Fd(), POLLIN, 0};
        if (::poll(&p, 1, d.RemainingMs()) <= 0) continue;
        const ReadResult r = line.Read(buf, sizeof buf);
        if (r.state == ReadResult::State::Data) out.insert(out.end(), buf, buf + r.count);
        if (r.state == ReadResult::State::HangUp || r.state == ReadResult::State::Error) return;
    }
}

// Reads everything that arrives for ms milliseconds.
inline std::vector<std::uint8_t> ReadFor(CSerialLine& line, int ms) {
    std::vector<std::uint8_t> out;
    ReadAtLeast(line, out, SIZE_MAX, ms);
    return out;
}

}  // namespace orv
