// zintra-capture: the wireless demo's logging without a window.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/port_map.h"
#include "tools/zintra_capture/capture_options.h"
#include "tools/zintra_capture/capture_report.h"
#include "tools/zintra_capture/capture_session.h"
#ifdef ORV_WITH_QT_TEXTS
#include "ui/qt/qt_texts.h"
#endif

namespace orv {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kCheckEveryMs = 100;

double SecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The event, as the dialog's message box tells it, and the system's reason under it.
void Tell(CaptureMessage message, const std::string& detail) {
    std::fprintf(stderr, "zintra-capture: %s\n  %s\n", CaptureText(message), detail.c_str());
}

// A failure of the tool's own outputs, which the dialog does not have.
void Tell(const char* text, const std::string& detail) {
    std::fprintf(stderr, "zintra-capture: %s\n  %s\n", text, detail.c_str());
}

void TellFault(const CaptureFault& fault) {
    if (fault.kind == CaptureFault::Kind::LinkLost) {
        Tell(CaptureMessage::PortLost, fault.why.message());
        return;
    }
    if (fault.kind == CaptureFault::Kind::EdfFailed) {
        Tell("EDF+ file cannot be written", fault.why.message());
        return;
    }
    if (fault.kind == CaptureFault::Kind::MqttFailed) {
        Tell("MQTT publishing failed", fault.why.message());
        return;
    }
    // The reason names the file ("write pro.txt: No space left on device").
    Tell(fault.log == kProtocolLog ? CaptureMessage::ProtocolLogFailed
                                   : CaptureMessage::DataLogFailed,
         fault.why.message());
}

// The receivers' ports; status 1 and a line that says so when there is none.
int ListPorts() {
    const std::vector<ComPort> ports = ListComPorts();
    for (const ComPort& p : ports) {
        std::printf("%-7s %s  %s\n", p.name.c_str(), p.device.c_str(),
                    p.kind == ComPort::Kind::Simulator ? "simulator" : "USB adapter");
    }
    if (!ports.empty()) return 0;
    std::fprintf(stderr, "zintra-capture: %s\n", CaptureText(CaptureMessage::NoReceiver));
    return 1;
}

// Ctrl-C, SIGTERM and a closed terminal end the capture through a descriptor the main loop
// polls, so it stops as asked instead of dying between two writes. Blocked before any thread
// starts, so no engine thread takes them.
int BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

const char* StopReason(unsigned sig) {
    switch (sig) {
        case SIGINT:
            return "stopped by Ctrl-C";
        case SIGTERM:
            return "stopped by SIGTERM";
        default:
            return "stopped by SIGHUP";
    }
}

void PrintStart(const CaptureOptions& o) {
    std::printf("listening on COM%d at %d baud", o.com, o.baud);
    if (!o.protocolLog.empty()) std::printf("; protocol log %s", o.protocolLog.c_str());
    if (!o.edfDir.empty()) std::printf("; EDF+ files in %s", o.edfDir.c_str());
    if (!o.mqtt.url.empty())
        std::printf("; MQTT %s as %s", o.mqtt.url.c_str(), o.mqtt.receiver.c_str());
    if (!o.dataLog.empty()) {
        std::printf("; data log %s", o.dataLog.c_str());
        if (o.address != 0)
            std::printf(" (sensor %02X)", o.address);
        else
            std::printf(" (the first sensor heard)");
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Runs until a stop signal, the end of --seconds or a fault; returns how it ended.
std::string RunCapture(CZintraCapture& capture, const CaptureOptions& o, int signalFd) {
    const SteadyClock::time_point start = SteadyClock::now();
    const double endS = o.seconds > 0 ? o.seconds : -1;
    double nextReportS = o.reportEveryS;
    for (;;) {
        const double nowS = SecondsSince(start);
        if (endS >= 0 && nowS >= endS) return "time up";
        if (nowS >= nextReportS) {
            std::fputs(FormatProgress(nowS, capture.Sensors()).c_str(), stdout);
            std::fflush(stdout);
            nextReportS += o.reportEveryS;
            continue;
        }
        const double waitS = (endS >= 0 && endS < nextReportS ? endS : nextReportS) - nowS;
        // The link's periodic checks (a log whose writer failed) want a look now and then.
        const int waitMs = std::min(static_cast<int>(waitS * 1000) + 1, kCheckEveryMs);
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {capture.WakeUp().Fd(), POLLIN, 0}};
        if (poll(fds, 2, waitMs) < 0) continue;  // EINTR
        capture.Tick();
        if (const std::optional<CaptureFault> fault = capture.Fault()) {
            const CaptureFault::Kind kind = fault->kind;
            return kind == CaptureFault::Kind::LinkLost     ? "link lost"
                   : kind == CaptureFault::Kind::EdfFailed  ? "EDF+ failed"
                   : kind == CaptureFault::Kind::MqttFailed ? "MQTT failed"
                                                            : "log failed";
        }
        signalfd_siginfo info{};
        if ((fds[0].revents & POLLIN) && read(signalFd, &info, sizeof info) > 0)
            return StopReason(info.ssi_signo);
    }
}

int Capture(const CaptureOptions& o) {
    // A log on a pipe whose reader went away then fails its write, as a full disk does.
    signal(SIGPIPE, SIG_IGN);
    const int signalFd = BlockStopSignals();
    if (signalFd < 0) {
        std::perror("zintra-capture: signalfd");
        return 1;
    }
    CZintraCapture capture(o.address);
    if (!capture.OpenLogs(o.protocolLog, o.dataLog) ||
        (!o.edfDir.empty() && !capture.OpenEdfDir(o.edfDir)) ||
        (!o.mqtt.url.empty() && !capture.StartMqtt(o.mqtt))) {
        TellFault(*capture.Fault());
        return 1;
    }
    if (!capture.Open(o.com, o.baud)) {
        capture.Stop();
        Tell(CaptureMessage::OpenFailed, capture.OpenError().message());
        return 1;
    }
    PrintStart(o);
    const SteadyClock::time_point start = SteadyClock::now();
    const std::string how = RunCapture(capture, o, signalFd);
    const double elapsedS = SecondsSince(start);
    capture.Stop();
    std::fputs(FormatSummary(how, elapsedS, capture.Sensors(), capture.OverrunBytes()).c_str(),
               stdout);
    if (!o.mqtt.url.empty()) {
        const MqttFigures m = capture.MqttCounts();
        std::printf(
            "MQTT: %llu messages published, %llu dropped while the broker was away, "
            "%llu connections\n",
            static_cast<unsigned long long>(m.published),
            static_cast<unsigned long long>(m.dropped),
            static_cast<unsigned long long>(m.connects));
    }
    if (o.address != 0 && !o.dataLog.empty() && !capture.Heard(o.address))
        std::printf("sensor %02X was not heard: the data log is empty\n", o.address);
    std::fflush(stdout);
    close(signalFd);
    // A fault raised while the link closed (the last frames' writes) counts too.
    if (const std::optional<CaptureFault> fault = capture.Fault()) {
        TellFault(*fault);
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
#ifdef ORV_WITH_QT_TEXTS
    orv::UseLanguageOfEnvironment();
#endif
    orv::CaptureOptions options;
    std::string error;
    if (!orv::ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options,
                                  error)) {
        std::fprintf(stderr, "zintra-capture: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(orv::CaptureUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zintra-capture %s\n", ORV_VERSION);
        return 0;
    }
    if (options.list) return orv::ListPorts();
    return orv::Capture(options);
}
