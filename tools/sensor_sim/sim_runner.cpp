#include "tools/sensor_sim/sim_runner.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/port_map.h"

namespace orv {
namespace {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerS = 1000000000;
// Output held back while nobody reads the port; beyond it new bytes are dropped whole.
constexpr size_t kMaxPending = 4096;
// More unread than this at the port, and nothing taken from it for a while: nobody listens,
// and a receiver then drops what it hears instead of keeping a backlog for whoever opens the
// port next. A listener's reader keeps the port nearly empty; one held up on a busy machine
// still takes something within the time. Frames cleared so never reach the frame log, which
// names only frames wholly written.
constexpr size_t kUnheardBytes = 2048;
constexpr std::int64_t kUnheardNs = 1500 * kNsPerMs;
// Closer than this to a deadline the loop stops watching input and sleeps to it exactly.
constexpr std::int64_t kExactSleepNs = 2 * kNsPerMs;

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * kNsPerS + ts.tv_nsec;
}

timespec ToTimespec(std::int64_t ns) {
    return {static_cast<time_t>(ns / kNsPerS), static_cast<long>(ns % kNsPerS)};
}

void AppendFrameLine(std::string& out, const std::uint8_t* frame, size_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += kHex[frame[i] >> 4];
        out += kHex[frame[i] & 0x0F];
    }
    out += "\r\n";
}

}  // namespace

CSimRunner::~CSimRunner() {
    if (registered_) UnregisterComPort(options_.ComNumber(), pty_.SlaveName());
    if (log_) std::fclose(log_);
    if (marksLog_) std::fclose(marksLog_);
    if (signalFd_ >= 0) ::close(signalFd_);
}

int CSimRunner::Run() {
    if (!Setup()) return 1;
    if (options_.mode == SimOptions::Mode::Pulse) {
        RunPulse();
    } else {
        RunWireless();
    }
    Flush();
    if (options_.verbose) PrintSummary();
    if (std::string error; !truth_.Close(error) || !wirelessTruth_.Close(error)) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool CSimRunner::Setup() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    // Signals arrive as readable data, so the loop ends cleanly and removes its link.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    const std::string& logPath =
        options_.mode == SimOptions::Mode::Pulse ? options_.sampleLog : options_.frameLog;
    if (!logPath.empty() && !(log_ = std::fopen(logPath.c_str(), "wb"))) {
        std::fprintf(stderr, "sensor-sim: cannot write %s\n", logPath.c_str());
        return false;
    }
    const bool pulse = options_.mode == SimOptions::Mode::Pulse;
    std::string error;
    if (!options_.beatsOut.empty() &&
        !(pulse ? truth_.Open(options_.beatsOut, error)
                : wirelessTruth_.Open(options_.beatsOut, options_.sensors, error))) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.c_str());
        return false;
    }
    if (!options_.marksLog.empty() && !(marksLog_ = std::fopen(options_.marksLog.c_str(), "wb"))) {
        std::fprintf(stderr, "sensor-sim: cannot write %s\n", options_.marksLog.c_str());
        return false;
    }
    if (Status st = pty_.Open(); !st) {
        std::fprintf(stderr, "sensor-sim: %s\n", st.message().c_str());
        return false;
    }
    const int com = options_.ComNumber();
    if (Status st = RegisterComPort(com, pty_.SlaveName()); !st) {
        std::fprintf(stderr, "sensor-sim: cannot register COM%d: %s\n", com, st.message().c_str());
        if (const int free = FreeComNumber(kFirstAutoComNumber); free > 0)
            std::fprintf(stderr, "sensor-sim: COM%d is free: try --com %d\n", free, free);
        return false;
    }
    registered_ = true;
    std::printf("COM%d -> %s (%s)\n", com, pty_.SlaveName().c_str(), PortMapDir().c_str());
    std::fflush(stdout);
    startNs_ = lineFreeNs_ = NowNs();
    return true;
}

bool CSimRunner::Ended(std::int64_t nowNs) {
    if (options_.durationS > 0 &&
        nowNs - startNs_ >= static_cast<std::int64_t>(options_.durationS * kNsPerS))
        stop_ = true;
    // Waits shorter than kExactSleepNs sleep without watching for signals, and a fast line
    // waits only so: look for one now and then, or Ctrl-C and SIGTERM would go unheard.
    if (nowNs - signalCheckNs_ >= 10 * kNsPerMs) {
        signalCheckNs_ = nowNs;
        TakeSignal();
    }
    return stop_;
}

void CSimRunner::TakeSignal() {
    signalfd_siginfo info{};
    if (::read(signalFd_, &info, sizeof info) > 0) stop_ = true;
}

void CSimRunner::WaitUntil(std::int64_t deadlineNs) {
    if (options_.durationS > 0)
        deadlineNs = std::min(deadlineNs,
                              startNs_ + static_cast<std::int64_t>(options_.durationS * kNsPerS));
    const std::int64_t left = deadlineNs - NowNs();
    if (left <= 0) return;
    if (left <= kExactSleepNs) {
        const timespec at = ToTimespec(deadlineNs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        return;
    }
    pollfd fds[2] = {
        {pty_.Master().Fd(), static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0},
        {signalFd_, POLLIN, 0}};
    const timespec timeout = ToTimespec(left - kExactSleepNs / 2);
    if (::ppoll(fds, 2, &timeout, nullptr) <= 0) return;
    if (fds[1].revents & POLLIN) TakeSignal();
    if (fds[0].revents & POLLOUT) Flush();
}

std::vector<std::uint8_t> CSimRunner::TakeInput() {
    std::vector<std::uint8_t> in;
    std::uint8_t buf[256];
    while (const size_t got = pty_.ReadSome(buf, sizeof buf)) in.insert(in.end(), buf, buf + got);
    return in;
}

bool CSimRunner::Send(const std::vector<std::uint8_t>& bytes, std::int64_t nowNs, bool marked) {
    if (dropWhenUnheard_ && Unheard(nowNs)) {
        DropPending();  // what waited for the port was never heard either
        ++dropped_;
        return false;
    }
    Flush();
    if (pending_.size() + bytes.size() > kMaxPending) {
        ++dropped_;
        return false;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    markPending_ = markPending_ || marked;
    Flush();
    // 8N1: ten bit times per byte; without a line limit the bytes leave as they come.
    if (options_.baud > 0)
        lineFreeNs_ = std::max(lineFreeNs_, nowNs) +
                      static_cast<std::int64_t>(bytes.size()) * 10 * kNsPerS / options_.baud;
    ++sent_;
    return true;
}

bool CSimRunner::Unheard(std::int64_t nowNs) {
    const size_t unread = pty_.UnreadByPort();
    if (unread < lastUnread_ || unread <= kUnheardBytes) lastHeardNs_ = nowNs;
    lastUnread_ = unread;
    return nowNs - lastHeardNs_ > kUnheardNs;
}

void CSimRunner::Flush() {
    if (pending_.empty()) return;
    // Read before the write: on a shared core the program may read, paint and be seen before
    // the simulator runs again.
    const std::int64_t writeNs = markPending_ ? NowNs() : 0;
    const size_t put = pty_.WriteSome(pending_.data(), pending_.size());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(put));
    written_ += put;
    LogWrittenFrames();
    if (markPending_ && pending_.empty()) {
        markPending_ = false;
        // Flushed at once: the probe reads the log while the simulator runs.
        std::fprintf(marksLog_, "%lld\n", static_cast<long long>(writeNs));
        std::fflush(marksLog_);
    }
}

void CSimRunner::NoteLateness(std::int64_t lateNs) {
    const double us = static_cast<double>(lateNs) / 1000.0;
    ++timed_;
    latenessSumUs_ += us;
    latenessMaxUs_ = std::max(latenessMaxUs_, us);
}

void CSimRunner::PrintSummary() const {
    const double mean = timed_ ? latenessSumUs_ / static_cast<double>(timed_) : 0.0;
    if (options_.mode == SimOptions::Mode::Wireless)
        std::fprintf(stderr, "sensor-sim: %ld frames sent, %ld dropped\n", framesSent_,
                     framesDropped_);
    std::fprintf(stderr,
                 "sensor-sim: %ld writes, %ld dropped (nobody reading), lateness mean %.0f us, max "
                 "%.0f us\n",
                 sent_, dropped_, mean, latenessMaxUs_);
}

void CSimRunner::RunPulse() {
    CSampleReplay replay;
    if (!options_.replayFile.empty() && !replay.Load(options_.replayFile)) {
        std::fprintf(stderr, "sensor-sim: no samples in %s\n", options_.replayFile.c_str());
        return;
    }
    CPulseSensorSim sensor(options_.pulse, options_.replayFile.empty() ? nullptr : &replay);
    std::int64_t nextNs = 0;
    std::vector<std::uint8_t> out;
    std::vector<TruthRow> truth;
    while (!Ended(NowNs())) {
        WaitUntil(sensor.Sampling() ? std::max(nextNs, lineFreeNs_) : NowNs() + kNsPerS);
        std::int64_t now = NowNs();
        const bool wasSampling = sensor.Sampling();
        if (const auto in = TakeInput(); !in.empty()) {
            out.clear();
            for (const PulseCommand& c : sensor.Receive(in.data(), in.size(), out)) {
                if (options_.verbose)
                    std::fprintf(stderr, "sensor-sim: command '%c' %02X\n", c.code, c.value);
            }
            Send(out, now);
        }
        if (!sensor.Sampling()) continue;
        // A fresh start, or a stall of over a second, restarts the schedule instead of bursting.
        if (!wasSampling || now - nextNs > kNsPerS) nextNs = now;
        const std::int64_t period = kNsPerS / sensor.RateHz();
        while (now >= nextNs && now >= lineFreeNs_) {
            NoteLateness(now - std::max(nextNs, lineFreeNs_));
            out.clear();
            int v = sensor.EmitSample(out);
            const bool mark = marksLog_ && marks_.Due(now);
            if (mark) {
                MarkPulseSample(out, sensor.Is16Bit());
                v = sensor.Is16Bit() ? 511 : 255;
            }
            if (Send(out, now, mark) && log_) std::fprintf(log_, "%d \r\n", v);
            sensor.TakeTruth(truth);
            truth_.Write(truth);
            nextNs += period;
            now = NowNs();
        }
    }
}

void CSimRunner::DropPending() {
    // A frame cut short would spoil the next one too, for a reader that resumes.
    size_t keep = 0;
    size_t framesKept = 0;
    if (!unwrittenFrames_.empty() && unwrittenFrames_.front().begin < written_) {
        keep = static_cast<size_t>(unwrittenFrames_.front().end - written_);
        framesKept = 1;
    }
    pending_.resize(keep);
    markPending_ = false;
    const long cleared = static_cast<long>(unwrittenFrames_.size() - framesKept);
    framesSent_ -= cleared;
    framesDropped_ += cleared;
    unwrittenFrames_.resize(framesKept);
    const std::uint64_t lineEnd = framesKept ? unwrittenFrames_.front().lineEnd : backlogBase_;
    logBacklog_.resize(static_cast<size_t>(lineEnd - backlogBase_));
}

void CSimRunner::SendFrames(std::int64_t nowNs) {
    if (batch_.empty()) return;
    // Where the batch begins in the stream handed to the port, once queued.
    const std::uint64_t start = written_ + pending_.size();
    const bool sent = Send(batch_, nowNs, batchMarked_);
    batchMarked_ = false;
    (sent ? framesSent_ : framesDropped_) += static_cast<long>(batchFrames_.size());
    if (sent) {
        for (size_t i = 0; i < batchFrames_.size(); ++i) {
            const auto [offset, length] = batchFrames_[i];
            if (log_ && length > 0) AppendFrameLine(logBacklog_, batch_.data() + offset, length);
            const size_t next =
                i + 1 < batchFrames_.size() ? batchFrames_[i + 1].first : batch_.size();
            unwrittenFrames_.push_back(
                {start + offset, start + next, backlogBase_ + logBacklog_.size()});
        }
        LogWrittenFrames();
    }
    batch_.clear();
    batchFrames_.clear();
}

void CSimRunner::LogWrittenFrames() {
    std::uint64_t lineEnd = backlogBase_;
    while (!unwrittenFrames_.empty() && unwrittenFrames_.front().end <= written_) {
        lineEnd = unwrittenFrames_.front().lineEnd;
        unwrittenFrames_.pop_front();
    }
    const size_t n = static_cast<size_t>(lineEnd - backlogBase_);
    if (n == 0) return;
    if (log_) std::fwrite(logBacklog_.data(), 1, n, log_);
    logBacklog_.erase(0, n);
    backlogBase_ = lineEnd;
}

void CSimRunner::RunWireless() {
    ReceiverSettings settings = options_.receiver;
    settings.beats = options_.pulse.wave.beats;
    CReceiverSim receiver(options_.sensors, settings);
    dropWhenUnheard_ = true;
    while (!Ended(NowNs())) {
        const std::int64_t due = receiver.NextDueUs();
        const std::int64_t dueNs =
            due == CReceiverSim::kNever ? NowNs() + kNsPerS : startNs_ + due * 1000;
        WaitUntil(std::max(dueNs, lineFreeNs_));
        const std::vector<std::uint8_t> in = TakeInput();
        if (options_.verbose && !in.empty())
            std::fprintf(stderr, "sensor-sim: ignored %zu bytes\n", in.size());
        std::int64_t now = NowNs();
        // A paced line carries one frame at a time; without a limit every frame due goes out
        // in one write, as a USB receiver hands over what its radio heard in a millisecond.
        while (receiver.NextDueUs() != CReceiverSim::kNever &&
               startNs_ + receiver.NextDueUs() * 1000 <= now && lineFreeNs_ <= now) {
            NoteLateness(now - std::max(startNs_ + receiver.NextDueUs() * 1000, lineFreeNs_));
            CReceiverSim::Output o = receiver.Next((now - startNs_) / 1000);
            // The first sensor given carries the marks: the one a probe watches.
            const bool mark = marksLog_ && o.intact && o.addr == options_.sensors.front().addr &&
                              marks_.Due(now) && MarkFrameSample(o.bytes, o.frameOffset);
            batchMarked_ = batchMarked_ || mark;
            wirelessTruth_.Write(receiver);
            batchFrames_.emplace_back(batch_.size() + o.frameOffset,
                                      o.intact ? o.bytes.size() - o.frameOffset : 0);
            batch_.insert(batch_.end(), o.bytes.begin(), o.bytes.end());
            if (options_.baud > 0) SendFrames(now);
            now = NowNs();
        }
        SendFrames(now);
    }
}

}  // namespace orv
