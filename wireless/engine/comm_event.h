#pragma once
// An event in the manner of the port threads' platform: set, reset and waited for, with a
// Waitable that a thread waits on beside a port. Manual-reset events stay set until reset
// (the port's stop event); auto-reset events are consumed by the wait that sees them (the
// manager's quit acknowledgement).
//
// Threads: any thread may set, test or wait on an event; it must outlive every user.
#include "platform/waitable.h"

namespace orv {

class CEvent {
  public:
    explicit CEvent(bool manualReset);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // False when the system could not make it.
    bool IsValid() const { return static_cast<bool>(signal_); }
    void Set();
    void Reset();
    // Tests without waiting and without consuming.
    bool IsSet() const;
    // Waits up to timeoutMs (negative: no limit). True when the event was seen set.
    bool Wait(int timeoutMs);
    // Signalled while the event is set.
    Waitable Signalled() const { return signal_; }

  private:
    bool manualReset_;
    Waitable signal_;
};

}  // namespace orv
