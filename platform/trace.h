#pragma once
// Diagnostic traces: the programs' debugger output. Never shown to the user; the Qt programs
// forward them to a logging category that is off by default, tests capture them.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

using TraceSink = std::function<void(std::string_view)>;

// Sends one piece of debugger output to the installed sink (nothing when none). Thread-safe.
void OutputDebugStringA(std::string_view text);

// printf-style helper: formats into a stack buffer (at most 511 characters) and traces it.
void TraceF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

// Collects every trace call for its lifetime, one entry per call (tests).
class TraceCapture {
  public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    TraceSink previous_;
};

}  // namespace orv
