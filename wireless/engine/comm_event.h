#pragma once
// An event in the manner of the port threads' platform: set, reset and waited for, with a
// descriptor that poll() can wait on beside a port. Manual-reset events stay set until reset
// (the port's stop event); auto-reset events are consumed by the wait that sees them (the
// manager's quit acknowledgement).
//
// Threads: any thread may set, test or wait on an event; it must outlive every user.
namespace orv {

class CEvent {
  public:
    explicit CEvent(bool manualReset);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // False when the system gave no descriptor for it.
    bool IsValid() const { return fd_ >= 0; }
    void Set();
    void Reset();
    // Tests without waiting and without consuming.
    bool IsSet() const;
    // Waits up to timeoutMs (negative: no limit). True when the event was seen set.
    bool Wait(int timeoutMs);
    // Readable while the event is set.
    int Fd() const { return fd_; }

  private:
    bool manualReset_;
    int fd_;
};

}  // namespace orv
