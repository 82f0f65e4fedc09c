// The serial line on a Windows COM port: overlapped I/O, reads that return at once with what has
// arrived, and a pending one-byte read whose event is the line's Input() waitable.
//
// The wait is a read rather than WaitCommEvent because a read sleeps until a byte comes on
// Windows and under Wine alike: Wine's WaitCommEvent gives up when the port has no modem lines (a
// pseudo-terminal), so a wait on it wakes every few milliseconds with nothing to read, while its
// read waits in the server's poll of the device. EscapeCommFunction fails on a pseudo-terminal
// (ignored, as on Linux).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/serial_line.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"

namespace orv {

// With all read timeouts zero a read waits until it has all its bytes: the wait asks for one, the
// line's own reads ask only for what ClearCommError counts as queued and so return at once.
struct CSerialLine::Win32Port {
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE inputEvent = nullptr;  // manual reset; set while input may wait or the line hung up
    HANDLE readEvent = nullptr;
    HANDLE writeEvent = nullptr;
    OVERLAPPED waitOv{};
    std::uint8_t waitByte = 0;  // where the wait puts the byte it waited for
    bool waitPending = false;
    bool held = false;  // waitByte came and is the next byte to hand out
    bool hungUp = false;
    // The reader's state, which a purge from another thread (the writer's) also changes.
    std::mutex reading;

    ~Win32Port() {
        if (port != INVALID_HANDLE_VALUE) {
            ::CancelIoEx(port, nullptr);
            ::CloseHandle(port);
        }
        for (HANDLE h : {inputEvent, readEvent, writeEvent})
            if (h) ::CloseHandle(h);
    }

    // A pending wait writes its byte and status into this block when it ends, whichever thread
    // armed it, and may end only after the handle is closed. So it is cancelled and ended before
    // the block goes. False when it did not end in time.
    bool EndWait() {
        if (!waitPending) return true;
        ::CancelIoEx(port, &waitOv);
        if (::WaitForSingleObject(inputEvent, kWaitEndMs) != WAIT_OBJECT_0) return false;
        DWORD unused = 0;
        ::GetOverlappedResult(port, &waitOv, &unused, TRUE);
        waitPending = false;
        return true;
    }
    static constexpr DWORD kWaitEndMs = 2000;

    // Starts the wait for the next byte unless one is pending or a byte is held; a wait that
    // completes at once leaves the byte held and the input event set.
    void ArmWait() {
        if (waitPending || held || hungUp) return;
        ::ResetEvent(inputEvent);
        waitOv = OVERLAPPED{};
        waitOv.hEvent = inputEvent;
        DWORD got = 0;
        if (::ReadFile(port, &waitByte, 1, &got, &waitOv)) {
            Took(got);
        } else if (::GetLastError() == ERROR_IO_PENDING) {
            waitPending = true;
        } else {
            // The port refuses to wait: the device is gone. Readers see the hang-up.
            hungUp = true;
        }
        if (!waitPending) ::SetEvent(inputEvent);
    }

    // Takes a completed wait, if any; false while it is still pending.
    bool CollectWait() {
        if (!waitPending) return true;
        if (::WaitForSingleObject(inputEvent, 0) != WAIT_OBJECT_0) return false;
        DWORD got = 0;
        if (::GetOverlappedResult(port, &waitOv, &got, FALSE)) {
            Took(got);
        } else {
            const DWORD err = ::GetLastError();
            if (err == ERROR_IO_INCOMPLETE) return false;
            // Cancelled (the thread that armed it ended): the next read arms a new one. Any other
            // end of a read that waits for as long as it takes means the device went away.
            if (err != ERROR_OPERATION_ABORTED) hungUp = true;
        }
        waitPending = false;
        return true;
    }

    // A read that waits for its byte ends without one only when the device is gone.
    void Took(DWORD got) {
        if (got == 1)
            held = true;
        else
            hungUp = true;
    }
};

namespace {

// "COM3" becomes \\.\COM3, the form that also reaches COM10 and above.
std::string DevicePath(const std::string& device) {
    if (device.rfind("\\\\", 0) == 0) return device;
    return "\\\\.\\" + device;
}

bool IsGoneError(DWORD err) {
    switch (err) {
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_COMMAND:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_GEN_FAILURE:
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_IO_DEVICE:
        case ERROR_DEVICE_REMOVED:
        case ERROR_BROKEN_PIPE:
            return true;
        default:
            return false;
    }
}

}  // namespace

CSerialLine::CSerialLine() = default;
CSerialLine::~CSerialLine() { Close(); }

void CSerialLine::SetDriverQueues(unsigned inBytes, unsigned outBytes) {
    inQueue_ = inBytes;
    outQueue_ = outBytes;
}

bool CSerialLine::IsOpen() const { return win_ != nullptr; }

Waitable CSerialLine::Input() const {
    return win_ ? Waitable::FromHandle(win_->inputEvent) : Waitable();
}

Status CSerialLine::Open(const std::string& device) {
    Close();
    auto w = std::make_unique<Win32Port>();
    w->port = ::CreateFileW(Widen(DevicePath(device)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (w->port == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION)
            return StatusFromWin32("open " + device + " (the port is in use by another program)",
                                   err);
        return StatusFromWin32("open " + device, err);
    }
    if (::GetFileType(w->port) != FILE_TYPE_CHAR)
        return Status::BadArgument(device + " is not a character device");
    w->inputEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    w->readEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    w->writeEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!w->inputEvent || !w->readEvent || !w->writeEvent)
        return StatusFromWin32("events for " + device, ::GetLastError());
    if (!::SetupComm(w->port, inQueue_, outQueue_))
        return StatusFromWin32("queues of " + device, ::GetLastError());
    // Reads and writes wait until they are done (see Win32Port).
    COMMTIMEOUTS timeouts{};
    if (!::SetCommTimeouts(w->port, &timeouts))
        return StatusFromWin32("timeouts of " + device, ::GetLastError());
    win_ = std::move(w);
    device_ = device;
    if (Status st = Configure(LineSettings{}); !st) {
        Close();
        return st;
    }
    SetModemLines(true, true);
    Purge();
    win_->ArmWait();
    return Status::Ok();
}

Status CSerialLine::Configure(const LineSettings& s) {
    if (!win_) return Status::BadArgument("port not open");
    if (s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2) || s.baud == 0)
        return Status::BadArgument("bad line settings");
    if (std::string("noems").find(s.parity) == std::string::npos || s.parity == '\0')
        return Status::BadArgument(std::string("bad parity '") + s.parity + "'");
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(win_->port, &dcb))
        return StatusFromWin32("settings of " + device_, ::GetLastError());
    char mode[48];
    std::snprintf(mode, sizeof mode, "%u,%c,%d,%d", s.baud, s.parity, s.dataBits, s.stopBits);
    if (!::BuildCommDCBA(mode, &dcb))
        return StatusFromWin32(std::string("line settings ") + mode, ::GetLastError());
    // Raw transfer: no flow control, no character replacement, errors never stop the line.
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fErrorChar = dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    if (!::SetCommState(win_->port, &dcb))
        return StatusFromWin32(std::string("line settings ") + mode + " on " + device_,
                               ::GetLastError());
    return Status::Ok();
}

Status CSerialLine::SetModemLines(bool dtr, bool rts) {
    if (!win_) return Status::BadArgument("port not open");
    // Drivers without modem lines (Wine's pseudo-terminals: error 50) are not an error.
    for (DWORD f : {dtr ? DWORD{SETDTR} : DWORD{CLRDTR}, rts ? DWORD{SETRTS} : DWORD{CLRRTS}}) {
        if (!::EscapeCommFunction(win_->port, f) && ::GetLastError() != ERROR_NOT_SUPPORTED &&
            ::GetLastError() != ERROR_INVALID_FUNCTION)
            return StatusFromWin32("modem lines " + device_, ::GetLastError());
    }
    return Status::Ok();
}

void CSerialLine::Purge(Direction which) {
    if (!win_) return;
    Win32Port& w = *win_;
    if (which == Direction::Output) {
        ::PurgeComm(w.port, PURGE_TXCLEAR);
        return;
    }
    const std::lock_guard lock(w.reading);
    ::PurgeComm(w.port, which == Direction::Input ? PURGE_RXCLEAR : PURGE_RXCLEAR | PURGE_TXCLEAR);
    // The byte the wait took came before the purge too. The wait is armed again by the next
    // read, on the reader's thread: one armed here would end with this thread.
    w.CollectWait();
    w.held = false;
}

void CSerialLine::Close() {
    // A wait the system would not end keeps its block, leaked, rather than have the system write
    // into freed memory later.
    if (win_ && !win_->EndWait()) static_cast<void>(win_.release());
    win_.reset();
    device_.clear();
}

size_t CSerialLine::BytesWaiting() const {
    if (!win_) return 0;
    Win32Port& w = *win_;
    const std::lock_guard lock(w.reading);
    // A wait that has ended holds a byte that is waiting too.
    w.CollectWait();
    DWORD errors = 0;
    COMSTAT st{};
    const size_t queued = ::ClearCommError(w.port, &errors, &st) ? st.cbInQue : 0;
    return queued + (w.held ? 1 : 0);
}

ReadResult CSerialLine::Read(std::uint8_t* buf, size_t n) {
    if (!win_) return {ReadResult::State::Error, 0, EBADF};
    Win32Port& w = *win_;
    const std::lock_guard lock(w.reading);
    if (!w.CollectWait() || n == 0) return {};  // nothing has arrived since the last read
    size_t got = 0;
    if (w.held) {
        buf[got++] = w.waitByte;
        w.held = false;
    }
    DWORD errors = 0;
    COMSTAT st{};
    if (w.hungUp || !::ClearCommError(w.port, &errors, &st)) {
        // The byte that came before is handed out first; the hang-up stays for the next read.
        w.hungUp = true;
        ::SetEvent(w.inputEvent);
        if (got > 0) return {ReadResult::State::Data, got, 0};
        return {ReadResult::State::HangUp, 0, 0};
    }
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n - got, st.cbInQue));
    if (want > 0) {
        OVERLAPPED ov{};
        ov.hEvent = w.readEvent;
        DWORD more = 0;
        DWORD err = ::ReadFile(w.port, buf + got, want, &more, &ov) ? 0 : ::GetLastError();
        if (err == ERROR_IO_PENDING) {
            // The bytes are queued, so the read completes at once; were a driver to keep it
            // pending, it is ended here with what it took, as Read never blocks.
            if (!HasOverlappedIoCompleted(&ov)) ::CancelIoEx(w.port, &ov);
            err = ::GetOverlappedResult(w.port, &ov, &more, TRUE) ? 0 : ::GetLastError();
            if (err == ERROR_OPERATION_ABORTED) err = 0;
        }
        if (err != 0 && IsGoneError(err)) w.hungUp = true;
        if (err != 0 && got == 0) {
            ::SetEvent(w.inputEvent);
            if (w.hungUp) return {ReadResult::State::HangUp, 0, 0};
            return {ReadResult::State::Error, 0, static_cast<int>(err)};
        }
        got += more;
    }
    if (got == 0) {
        w.ArmWait();
        if (w.hungUp) return {ReadResult::State::HangUp, 0, 0};
        return {};
    }
    // Input() stays set while more waits; once all is taken, the wait for the next byte starts.
    if (want < st.cbInQue || w.hungUp)
        ::SetEvent(w.inputEvent);
    else
        w.ArmWait();
    return {ReadResult::State::Data, got, 0};
}

Status CSerialLine::Write(const std::uint8_t* data, size_t n, int timeoutMs, Waitable stop) {
    if (!win_) return Status::BadArgument("port not open");
    Win32Port& w = *win_;
    const ULONGLONG start = ::GetTickCount64();
    while (n > 0) {
        OVERLAPPED ov{};
        ov.hEvent = w.writeEvent;
        ::ResetEvent(w.writeEvent);
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 20));
        if (!::WriteFile(w.port, data, chunk, &put, &ov)) {
            const DWORD err = ::GetLastError();
            if (err != ERROR_IO_PENDING) return StatusFromWin32("write " + device_, err);
            DWORD wait = INFINITE;
            if (timeoutMs >= 0) {
                const ULONGLONG spent = ::GetTickCount64() - start;
                wait = spent >= static_cast<ULONGLONG>(timeoutMs)
                           ? 0
                           : static_cast<DWORD>(timeoutMs - spent);
            }
            HANDLE handles[2] = {w.writeEvent, stop.Handle()};
            const DWORD r = ::WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, wait);
            if (r != WAIT_OBJECT_0) {
                ::CancelIoEx(w.port, &ov);
                ::GetOverlappedResult(w.port, &ov, &put, TRUE);
                if (r == WAIT_OBJECT_0 + 1)
                    return Status::FromSystem("write " + device_, ECANCELED, "Operation canceled");
                return Status::FromSystem("write " + device_, ETIMEDOUT, "Connection timed out");
            }
            if (!::GetOverlappedResult(w.port, &ov, &put, FALSE))
                return StatusFromWin32("write " + device_, ::GetLastError());
        }
        data += put;
        n -= put;
    }
    return Status::Ok();
}

}  // namespace orv
