/*
 * Opens a serial line from settings text, reports its state as events and moves bytes in and out.
 * PollEvent may have to read a byte to learn whether the device is still there; that byte goes to
 * stash_, which InBufferCount counts and Input hands out before reading more. A hang-up or read
 * error met by PollEvent or Input sets hungUp_, which stays set until the next Open or Close.
 */
#include "pulse/link/serial_comm_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/port_map.h"

namespace orv {

bool ParseCommSettings(const std::string& text, LineSettings& out) {
    int baud = 0, dataBits = 0, stopBits = 0;
    char parity = 0;
    int used = 0;
    // %n stores how many characters were consumed, which rejects trailing text: "9600,n,8,1" uses
    // 10 of 10, but "9600,n,8,1x" uses 10 of 11. out is written only after every check has passed.
    if (std::sscanf(text.c_str(), "%d,%c,%d,%d%n", &baud, &parity, &dataBits, &stopBits, &used) !=
            4 ||
        used != static_cast<int>(text.size()) || baud <= 0)
        return false;
    out.baud = static_cast<unsigned>(baud);
    out.parity = parity;
    out.dataBits = dataBits;
    out.stopBits = stopBits;
    return true;
}

Status CSerialCommPort::Open(const CommSettings& settings) {
    // Closing first means that settings rejected below leave the port closed, not still on its
    // former line.
    Close();
    LineSettings line;
    if (!ParseCommSettings(settings.settings, line))
        return Status::BadArgument("bad line settings \"" + settings.settings + "\"");
    const std::string device = ResolveComPort(settings.commPort);
    if (device.empty()) return Status::FromErrno("COM" + std::to_string(settings.commPort), ENOENT);
    if (Status st = line_.Open(device); !st) return st;
    Status st = line_.Configure(line);
    if (st) st = line_.SetModemLines(settings.dtrEnable, settings.rtsEnable);
    // A line that opened but refused its settings or modem lines is closed again, so IsOpen does
    // not report a half-configured port.
    if (!st) {
        line_.Close();
        return st;
    }
    // The kernel keeps its own buffers; the receive size bounds what one read takes.
    inBufferSize_ = std::max(1, settings.inBufferSize);
    hungUp_ = false;
    stash_ = -1;
    return Status::Ok();
}

void CSerialCommPort::Close() {
    line_.Close();
    hungUp_ = false;
    stash_ = -1;
}

CommEvent CSerialCommPort::PollEvent() {
    if (!line_.IsOpen()) return CommEvent::None;
    if (hungUp_) return CommEvent::HangUp;
    if (stash_ >= 0 || line_.BytesWaiting() > 0) return CommEvent::DataReceived;
    // Readable with nothing counted: only a read tells a late byte from a device that is gone.
    std::uint8_t probe = 0;
    const ReadResult r = line_.Read(&probe, 1);
    if (r.state == ReadResult::State::Data) {
        stash_ = probe;
        return CommEvent::DataReceived;
    }
    if (r.state == ReadResult::State::HangUp || r.state == ReadResult::State::Error) hungUp_ = true;
    return hungUp_ ? CommEvent::HangUp : CommEvent::None;
}

int CSerialCommPort::InBufferCount() {
    const size_t waiting = line_.BytesWaiting() + (stash_ >= 0 ? 1 : 0);
    return static_cast<int>(std::min(waiting, static_cast<size_t>(inBufferSize_)));
}

int CSerialCommPort::Input(std::uint8_t* buf, int max) {
    if (max <= 0) return 0;
    int taken = 0;
    if (stash_ >= 0) {
        buf[taken++] = static_cast<std::uint8_t>(stash_);
        stash_ = -1;
    }
    // With max 1 the stashed byte already fills the buffer, and a read of zero bytes is avoided.
    if (taken == max) return taken;
    const ReadResult r = line_.Read(buf + taken, static_cast<size_t>(max - taken));
    if (r.state == ReadResult::State::Data) taken += static_cast<int>(r.count);
    // A stashed byte is still returned when the read after it fails; the next PollEvent reports
    // the hang-up.
    if (r.state == ReadResult::State::HangUp || r.state == ReadResult::State::Error) hungUp_ = true;
    return taken;
}

Status CSerialCommPort::Output(const std::uint8_t* data, int n) {
    if (!line_.IsOpen()) return Status::BadArgument("port not open");
    return line_.Write(data, static_cast<size_t>(n));
}

}  // namespace orv
