#pragma once
// A serial line on a character device: exclusive, raw, non-blocking, with a Waitable that a
// thread or a front end waits on for input. No Qt, no exceptions: failures come back as
// Status values carrying the system's reason.
//
// Threads: Open/Configure/Close on one thread while no other thread uses the line; after that,
// one reader thread and one writer thread may use Read and Write at the same time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"
#include "platform/waitable.h"

namespace orv {

struct LineSettings {
    unsigned baud = 9600;  // any rate the driver accepts; non-standard ones via termios2
    char parity = 'n';     // n, o, e, m, s
    int dataBits = 8;      // 5..8
    int stopBits = 1;      // 1 or 2
};

// Result of one non-blocking read.
struct ReadResult {
    enum class State { Data, Empty, HangUp, Error };
    State state = State::Empty;
    size_t count = 0;  // bytes read when state is Data
    int error = 0;     // errno when state is Error
};

class CSerialLine {
  public:
#ifdef _WIN32
    CSerialLine();
#else
    CSerialLine() = default;
#endif
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Opens device for reading and writing, exclusively (a second open fails with EBUSY),
    // without making it the controlling terminal; refuses anything but a character device.
    // The line is left raw at 9600 8N1 with DTR and RTS on and both directions purged.
    Status Open(const std::string& device);
    // Raw transfer with these settings: no flow control, no character replacement.
    Status Configure(const LineSettings& settings);
    // Raises or drops DTR and RTS; pseudo-terminals have neither, so their refusal is ignored.
    Status SetModemLines(bool dtr, bool rts);
    enum class Direction { Input, Output, Both };
    // Discards unread input, unsent output or both.
    void Purge(Direction which = Direction::Both);
    void Close();

#ifdef _WIN32
    bool IsOpen() const;
#else
    bool IsOpen() const { return fd_ >= 0; }
#endif
    // Signalled while bytes wait to be read or the line has hung up; none while closed.
#ifdef _WIN32
    Waitable Input() const;
#else
    Waitable Input() const { return Waitable::FromFd(fd_); }
#endif
    const std::string& Device() const { return device_; }

    // Reads what is waiting, at most n bytes, without blocking. A device that went away
    // (adapter pulled, far end of a pseudo-terminal closed) reads as HangUp, never as endless
    // empty reads.
    ReadResult Read(std::uint8_t* buf, size_t n);
    // Number of bytes waiting to be read.
    size_t BytesWaiting() const;
    // Writes all n bytes, waiting for room up to timeoutMs in all (negative: no limit). Gives
    // up as cancelled ("write <device>: Operation canceled") once stop is signalled.
    Status Write(const std::uint8_t* data, size_t n, int timeoutMs = 2000, Waitable stop = {});

  private:
#ifdef _WIN32
    // The port's handle, its events and the pending wait for input (serial_win32.cpp).
    struct Win32Port;
    std::unique_ptr<Win32Port> win_;
#endif
    int fd_ = -1;
    std::string device_;
};

}  // namespace orv
