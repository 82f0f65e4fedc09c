#pragma once
// The pulse demo's serial port: the operations the dialog asks of a communications port, and
// nothing more. The real one is CSerialCommPort; tests put a fake in its place.
// Used on the dialog's thread only.
#include <cstdint>
#include <string>

#include "platform/status.h"
#include "platform/waitable.h"

namespace orv {

// What the dialog sets before opening: the COM number, the line settings text "%d,n,8,1",
// buffer sizes and the modem lines.
struct CommSettings {
    int commPort = 0;      // 1 = COM1
    std::string settings;  // e.g. "9600,n,8,1"
    int inBufferSize = 2048;
    int outBufferSize = 512;
    bool dtrEnable = true;
    bool rtsEnable = true;
};

// Communication events; only DataReceived carries bytes.
enum class CommEvent { None, DataReceived, HangUp };

class ICommPort {
  public:
    virtual ~ICommPort() = default;
    // Opens the port with these settings; on failure the port stays closed and the Status
    // carries the system's reason.
    virtual Status Open(const CommSettings& settings) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // What happened since the last read: data waiting, the device gone, or nothing.
    virtual CommEvent PollEvent() = 0;
    // Bytes waiting to be read.
    virtual int InBufferCount() = 0;
    // Takes up to max waiting bytes into buf; returns how many.
    virtual int Input(std::uint8_t* buf, int max) = 0;
    // Sends the bytes; a closed port sends nothing.
    virtual Status Output(const std::uint8_t* data, int n) = 0;
    // Signalled when bytes wait, for the dialog's notifier; none when the port has none
    // (closed, or a test's fake).
    virtual Waitable Notify() const = 0;
};

}  // namespace orv
