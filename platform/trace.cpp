/*
 * Passes formatted or plain text to one process-wide sink, guarded by one mutex. TraceCapture
 * swaps in a sink of its own and puts the earlier one back when destroyed, so nested captures must
 * end in reverse order.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>

namespace orv {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

}  // namespace

void OutputDebugStringA(std::string_view text) {
    std::lock_guard lock(SinkMutex());
    // The sink runs with the mutex held, so it must not trace or call SetTraceSink itself.
    if (Sink()) Sink()(text);
}

void TraceF(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    OutputDebugStringA(buf);
}

TraceSink SetTraceSink(TraceSink sink) {
    std::lock_guard lock(SinkMutex());
    TraceSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

TraceCapture::TraceCapture() {
    previous_ = SetTraceSink([this](std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(text);
    });
}

// Waits for a running sink call, so none can touch lines_ once the members are destroyed.
TraceCapture::~TraceCapture() { SetTraceSink(std::move(previous_)); }

std::vector<std::string> TraceCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void TraceCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace orv
