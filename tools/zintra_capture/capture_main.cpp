// zintra-capture: the wireless demo's logging without a window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/port_map.h"
#include "platform/wait.h"
#include "tools/zintra_capture/capture_options.h"
#include "tools/zintra_capture/capture_report.h"
#include "tools/zintra_capture/capture_session.h"
#include "tools/zintra_capture/capture_stop.h"
#if ORV_HAVE_MQTT
#include "mqtt/mqtt_link_watch.h"
#endif
#ifdef ORV_WITH_QT_TEXTS
#include "ui/qt/qt_texts.h"
#elif defined(_WIN32)
#include "platform/win32_language.h"
#endif

namespace orv {
namespace {

using SteadyClock = std::chrono::steady_clock;
// Longest single wait in RunCapture, so Tick and the fault check run at least about ten times a
// second on a quiet line.
constexpr int kCheckEveryMs = 100;
// The capture ran, but the broker it was to publish to never answered.
constexpr int kExitBrokerNeverReached = 3;

// The steady clock keeps the reports and the end time unaffected when the system time is changed.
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
    if (fault.kind == CaptureFault::Kind::BeatsFailed) {
        Tell("beat file cannot be written", fault.why.message());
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
    // The list goes to stdout and the complaint to stderr, so a script reading the ports gets no
    // stray text.
    const std::vector<ComPort> ports = ListComPorts();
    for (const ComPort& p : ports) {
        std::printf("%-7s %s  %s\n", p.name.c_str(), p.device.c_str(),
                    p.kind == ComPort::Kind::Simulator ? "simulator" : "USB adapter");
    }
    if (!ports.empty()) return 0;
    std::fprintf(stderr, "zintra-capture: %s\n", CaptureText(CaptureMessage::NoReceiver));
    return 1;
}

// Optional parts are appended only for outputs that were asked for, all on one line.
void PrintStart(const CaptureOptions& o) {
    std::printf("listening on COM%d at %d baud", o.com, o.baud);
    if (!o.protocolLog.empty()) std::printf("; protocol log %s", o.protocolLog.c_str());
    if (!o.edfDir.empty()) std::printf("; EDF+ files in %s", o.edfDir.c_str());
    if (o.hrv) std::printf("; HRV of the last 60 s");
    if (!o.beatsDir.empty()) std::printf("; beat files in %s", o.beatsDir.c_str());
    if (!o.mqtt.url.empty())
        std::printf("; MQTT %s as %s", o.mqtt.url.c_str(), o.mqtt.receiver.c_str());
    if (!o.dataLog.empty()) {
        std::printf("; data log %s", o.dataLog.c_str());
        // Address 0 stands for no chosen sensor; the data log then follows the first one heard.
        if (o.address != 0)
            std::printf(" (sensor %02X)", o.address);
        else
            std::printf(" (the first sensor heard)");
    }
    std::printf("\n");
    // stdout is usually fully buffered when it goes to a pipe or file, so without the flush the
    // line could stay unseen for a long time.
    std::fflush(stdout);
}

// The broker link as the user hears of it: notices on stderr as they become due, a reminder
// beside the periodic report while the broker is away. Nothing without --mqtt.
class CMqttNotices {
  public:
#if ORV_HAVE_MQTT
    CMqttNotices(const CZintraCapture& capture, const CaptureOptions& o) : capture_(capture) {
        // Without a broker URL watch_ stays empty, and the other methods test for that before
        // using it.
        if (!o.mqtt.url.empty()) watch_.emplace(capture.MqttBroker(), o.mqtt.queue, GetTickCount());
    }
    // Called after each Tick in RunCapture and once more when the loop has ended.
    void Tell() {
        if (!watch_) return;
        for (const MqttNotice& n : watch_->Update(capture_.MqttCounts(), GetTickCount()))
            std::fprintf(stderr, "zintra-capture: %s\n  %s\n", n.text.c_str(), n.detail.c_str());
    }
    std::string Reminder() const {
        return watch_ ? watch_->Reminder(capture_.MqttCounts(), GetTickCount()) : "";
    }
    // The broker was asked for and never answered: the run published nothing.
    bool NeverReached() const { return watch_ && !watch_->EverConnected(); }
    std::string Broker() const { return watch_ ? watch_->Broker() : ""; }

  private:
    // Held by reference, so the capture must outlive this object; in Capture it is declared first
    // and thus destroyed last.
    const CZintraCapture& capture_;
    std::optional<CMqttLinkWatch> watch_;
#else
    // A build without MQTT keeps the same interface with empty answers, so RunCapture and Capture
    // need no conditional code to use it.
    CMqttNotices(const CZintraCapture&, const CaptureOptions&) {}
    void Tell() {}
    std::string Reminder() const { return ""; }
    bool NeverReached() const { return false; }
    std::string Broker() const { return ""; }
#endif
};

// Runs until a stop signal, the end of --seconds or a fault; returns how it ended.
std::string RunCapture(CZintraCapture& capture, const CaptureOptions& o, CStopRequests& stop,
                       CMqttNotices& mqtt) {
    const SteadyClock::time_point start = SteadyClock::now();
    // -1 means no time limit; the tests below read it as endS >= 0.
    const double endS = o.seconds > 0 ? o.seconds : -1;
    double nextReportS = o.reportEveryS;
    CProgressReport report;
    for (;;) {
        const double nowS = SecondsSince(start);
        // Tested before the report: when both fall due together, the run ends and only the summary
        // is printed.
        if (endS >= 0 && nowS >= endS) return "time up";
        if (nowS >= nextReportS) {
            std::fputs(report.Format(nowS, capture.Sensors()).c_str(), stdout);
            std::fputs(mqtt.Reminder().c_str(), stdout);
            std::fflush(stdout);
            // Advanced from the planned time, not from now, so delays do not add up: with 10 s, a
            // report printed at 10.05 is still followed by one due at 20. After a long stall the
            // overdue reports come out one after another, because continue returns to the same
            // test.
            nextReportS += o.reportEveryS;
            continue;
        }
        // Time to whichever comes first, the end or the next report. With the end at 25 s, a
        // report due at 30 s and now at 24.95 s, this is 0.05 s, so the wait is about 51 ms. The
        // added millisecond makes up for the truncation, so a remainder below 1 ms does not become
        // a wait of zero and a busy loop.
        const double waitS = (endS >= 0 && endS < nextReportS ? endS : nextReportS) - nowS;
        // The link's periodic checks (a log whose writer failed) want a look now and then.
        const int waitMs = std::min(static_cast<int>(waitS * 1000) + 1, kCheckEveryMs);
        // The order in the list matters: index 0 is the stop request, which is tested below, and
        // index 1 the capture's own wake-up.
        const WaitResult w = WaitForAny({stop.Signalled(), capture.WakeUp()}, waitMs);
        capture.Tick();
        mqtt.Tell();
        // Looked at before the stop request, so a run that meets both is reported as a fault.
        if (const std::optional<CaptureFault> fault = capture.Fault()) {
            const CaptureFault::Kind kind = fault->kind;
            return kind == CaptureFault::Kind::LinkLost      ? "link lost"
                   : kind == CaptureFault::Kind::EdfFailed   ? "EDF+ failed"
                   : kind == CaptureFault::Kind::BeatsFailed ? "beat file failed"
                   : kind == CaptureFault::Kind::MqttFailed  ? "MQTT failed"
                                                             : "log failed";
        }
        // With no reason to give, the loop simply goes on.
        if (w.state == WaitResult::State::Signalled && w.index == 0)
            if (const char* reason = stop.Reason()) return reason;
    }
}

int Capture(const CaptureOptions& o) {
    // Set up before any log or port is opened, so a refusal here leaves nothing to undo.
    CStopRequests stop;
    if (!stop.IsValid()) {
        Tell("stop requests cannot be received", "the system refused them");
        return 1;
    }
    CZintraCapture capture(o.address);
    // The outputs are prepared before the port is opened, so they are ready for the first frame.
    // The chain stops at the first step that fails, and the dereference below relies on that step
    // having left a fault. Beat files need the HRV part even when its figures were not asked for.
    if (!capture.OpenLogs(o.protocolLog, o.dataLog) ||
        (!o.edfDir.empty() && !capture.OpenEdfDir(o.edfDir)) ||
        ((o.hrv || !o.beatsDir.empty()) && !capture.StartHrv(o.hrv, o.beatsDir)) ||
        (!o.mqtt.url.empty() && !capture.StartMqtt(o.mqtt))) {
        TellFault(*capture.Fault());
        return 1;
    }
    if (!capture.Open(o.com, o.baud)) {
        // Logs, and perhaps the MQTT link, are already running at this point, so they are stopped
        // before leaving.
        capture.Stop();
        Tell(CaptureMessage::OpenFailed, capture.OpenError().message());
        return 1;
    }
    PrintStart(o);
    const SteadyClock::time_point start = SteadyClock::now();
    CMqttNotices mqtt(capture, o);
    const std::string how = RunCapture(capture, o, stop, mqtt);
    // RunCapture can return before its own call, for example when the time is up, so notices due
    // by then are told here.
    mqtt.Tell();
    // Taken before Stop, so the time spent closing does not count as capture time.
    const double elapsedS = SecondsSince(start);
    capture.Stop();
    // Formatted after Stop, so the counts include what arrived while the capture was closing.
    std::fputs(FormatSummary(how, elapsedS, capture.Sensors(), capture.OverrunBytes()).c_str(),
               stdout);
#if ORV_HAVE_MQTT
    if (!o.mqtt.url.empty()) {
        const MqttFigures m = capture.MqttCounts();
        std::printf(
            "MQTT: %llu messages published, %llu dropped while the broker was away, "
            "%llu connections\n",
            static_cast<unsigned long long>(m.published),
            static_cast<unsigned long long>(m.dropped),
            static_cast<unsigned long long>(m.connects));
    }
#endif
    if (o.address != 0 && !o.dataLog.empty() && !capture.Heard(o.address))
        std::printf("sensor %02X was not heard: the data log is empty\n", o.address);
    // Flushed before anything goes to stderr, so the summary comes first when both streams share a
    // terminal or file.
    std::fflush(stdout);
    // A fault raised while the link closed (the last frames' writes) counts too.
    const std::optional<CaptureFault> fault = capture.Fault();
    if (fault) TellFault(*fault);
    // A fault outranks an unreached broker: it is told alone and the exit status is 1, not 3.
    const bool unpublished = !fault && mqtt.NeverReached();
    if (unpublished)
        Tell(("MQTT broker " + mqtt.Broker() + " was never reached").c_str(),
             "nothing was published; the logs and files were written");
    std::fflush(stderr);
    // Called once both streams are flushed, so no part of the closing report is still buffered.
    stop.Finished();
    return fault ? 1 : unpublished ? kExitBrokerNeverReached : 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    orv::PrepareConsole();
#ifdef ORV_WITH_QT_TEXTS
    orv::UseLanguageOfEnvironment();
#elif defined(_WIN32)
    // Windows: the user's UI language, the catalogue beside the program.
    if (std::string why; !orv::UseLanguageOfUser(&why))
        std::fprintf(stderr, "zintra-capture: no English texts (%s)\n", why.c_str());
#endif
    orv::CaptureOptions options;
    std::string error;
    const std::vector<std::string> args = orv::Utf8Arguments(argc, argv);
    // Element 0 is the program's name and is skipped, so the list must hold at least one element.
    if (!orv::ParseCaptureOptions(std::vector<std::string>(args.begin() + 1, args.end()), options,
                                  error)) {
        std::fprintf(stderr, "zintra-capture: %s (see --help)\n", error.c_str());
        // Status 2 sets wrong arguments apart from a failed run (1) and an unreached broker (3).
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
    // Listing ports comes before Capture, so no log or port is opened for it.
    if (options.list) return orv::ListPorts();
    return orv::Capture(options);
}
