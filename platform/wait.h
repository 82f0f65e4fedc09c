#pragma once
// Waiting for the first of a few Waitables (a stop event beside a port's input, say): poll() on
// Linux, WaitForMultipleObjects on Windows.
//
// Threads: any thread; the Waitables must stay open during the wait.
#include <initializer_list>

#include "platform/waitable.h"

namespace orv {

struct WaitResult {
    enum class State { Signalled, TimedOut, Failed };
    State state = State::TimedOut;
    int index = -1;  // the first signalled item, in the order given, when Signalled
    int error = 0;   // the system's error (errno, or a Windows error code) when Failed
};

// Waits up to timeoutMs (negative: no limit) until one of items is signalled. A descriptor
// that hung up or failed counts as signalled, so its reader sees why; an invalid one fails the
// wait. An interrupted wait goes on.
WaitResult WaitForAny(std::initializer_list<Waitable> items, int timeoutMs);

}  // namespace orv
