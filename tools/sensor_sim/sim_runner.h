#pragma once
// Plays a simulated sensor on a pseudo-terminal in real time: every byte leaves at its absolute
// deadline (clock_nanosleep with TIMER_ABSTIME for the last stretch), paced at the line's baud
// rate, while the commands the program writes are read as they come. Ends on SIGINT, SIGTERM,
// SIGHUP or the end of --duration, and removes its COM link on the way out.
// Single-threaded: one loop owns the terminal, the logs and the sensor.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "tools/sensor_sim/sample_marks.h"
#include "tools/sensor_sim/sim_options.h"
#include "tools/sensor_sim/truth_file.h"
#include "tools/sensor_sim/wireless_truth.h"

namespace orv {

class CSimRunner {
  public:
    explicit CSimRunner(const SimOptions& options) : options_(options) {}
    ~CSimRunner();
    CSimRunner(const CSimRunner&) = delete;
    CSimRunner& operator=(const CSimRunner&) = delete;

    // Runs until told to end; returns the process exit code.
    int Run();

  private:
    bool Setup();
    void RunPulse();
    void RunWireless();
    // Sends the frames gathered in batch_ in one write, and logs the intact ones sent.
    void SendFrames(std::int64_t nowNs);
    // Sleeps until deadlineNs or until the program writes, a signal comes or output can drain.
    void WaitUntil(std::int64_t deadlineNs);
    // Reads what the program wrote; returns the bytes (the caller interprets them).
    std::vector<std::uint8_t> TakeInput();
    // Queues bytes for the line, paced at the baud rate; false when they had to be dropped
    // because nobody reads the port and its buffer is full. Marked bytes: the time of the write
    // that puts their last byte into the terminal goes to the marks log.
    bool Send(const std::vector<std::uint8_t>& bytes, std::int64_t nowNs, bool marked = false);
    void Flush();
    // Drops what waits for the port but the rest of a frame already begun, which goes out whole.
    void DropPending();
    // Writes the log lines of the frames whose every byte has reached the port.
    void LogWrittenFrames();
    // Whether nobody has taken anything from the port for a while though much waits there.
    bool Unheard(std::int64_t nowNs);
    bool Ended(std::int64_t nowNs);
    // Sets stop_ when a signal is waiting.
    void TakeSignal();
    void NoteLateness(std::int64_t lateNs);
    void PrintSummary() const;

    SimOptions options_;
    CPseudoTerminal pty_;
    int signalFd_ = -1;
    bool registered_ = false;
    bool stop_ = false;
    std::int64_t startNs_ = 0;
    std::int64_t lineFreeNs_ = 0;
    std::int64_t signalCheckNs_ = 0;
    std::vector<std::uint8_t> pending_;
    // Wireless: frames are dropped, not queued, while nobody reads the port.
    bool dropWhenUnheard_ = false;
    size_t lastUnread_ = 0;
    std::int64_t lastHeardNs_ = 0;
    std::FILE* log_ = nullptr;
    CTruthFile truth_;
    std::FILE* marksLog_ = nullptr;
    CSampleMarks marks_;
    bool markPending_ = false;
    CWirelessTruth wirelessTruth_;
    std::vector<std::uint8_t> batch_;
    // Each frame of batch_: where it starts and its length, 0 for a spoiled one.
    std::vector<std::pair<size_t, size_t>> batchFrames_;
    // Frames queued but not yet wholly written: their bytes in the stream handed to the port
    // (with any noise before the next frame), and where the log line (empty for a spoiled frame)
    // ends in logBacklog_, counted from the first character ever held there. A frame is logged
    // once written; one dropped with what waited for the port is counted dropped, never logged.
    struct UnwrittenFrame {
        std::uint64_t begin, end, lineEnd;
    };
    std::deque<UnwrittenFrame> unwrittenFrames_;
    std::string logBacklog_;
    std::uint64_t backlogBase_ = 0;  // characters of logBacklog_ written out and erased
    std::uint64_t written_ = 0;      // bytes written to the port
    long framesSent_ = 0;
    long framesDropped_ = 0;
    bool batchMarked_ = false;  // a frame of batch_ carries a mark

    long sent_ = 0;
    long dropped_ = 0;
    long timed_ = 0;
    double latenessSumUs_ = 0;
    double latenessMaxUs_ = 0;
};

}  // namespace orv
