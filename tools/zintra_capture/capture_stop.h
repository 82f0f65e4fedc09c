#pragma once
// What asks zintra-capture to stop from outside: on Linux Ctrl-C, SIGTERM and a closed terminal
// (SIGHUP); on Windows Ctrl-C, Ctrl-Break, a closed console window, logging off and shutting
// down. Each becomes a Waitable the main loop waits on beside the link, so the capture stops as
// asked instead of dying between two writes.
//
// Threads: made on the main thread before any other thread starts (so on Linux no engine thread
// takes the signals); Signalled and Reason on the main thread.
#include <memory>

#include "platform/waitable.h"

namespace orv {

class CStopRequests {
  public:
    CStopRequests();
    ~CStopRequests();
    CStopRequests(const CStopRequests&) = delete;
    CStopRequests& operator=(const CStopRequests&) = delete;

    // False when the system would not hand the requests over.
    bool IsValid() const;
    Waitable Signalled() const;
    // When a request came, how the summary names it ("stopped by Ctrl-C"); else null.
    const char* Reason();
    // The capture has written its summary and closed its files: a console being closed may now
    // end the process (Windows gives a program a few seconds for this).
    void Finished();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orv
