#pragma once
// The serial port of zintra: opens COM n through the port map for exclusive use, sets the line
// up for the wireless receiver, runs the reader and writer threads, keeps the staging ring the
// reader stores into, and closes everything again.
//
// Threads: every call but TakeReceived and BytesReceived is made on the dialog's thread (by
// way of CCommMgr). The reader and writer use only what OpenPort hands them. The staging ring
// is shared with whoever copies chunks out of it (the manager thread); it is released when the
// last of them lets go of it, so it is never freed under a thread still reading it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"
#include "wireless/engine/byte_ring.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/comm_threads.h"
#include "wireless/engine/staging_ring.h"

namespace orv {

class CSerialLine;

// The line settings as the original platform's mode string writes them, for traces:
// "baud=115200  parity=n  data=8  stop=1".
std::string FormatModeString(int baud, char parity, int dataBits, int stopBits);

class CBrinComm {
  public:
    CBrinComm() = default;
    virtual ~CBrinComm();
    CBrinComm(const CBrinComm&) = delete;
    CBrinComm& operator=(const CBrinComm&) = delete;

    void SetPortNo(int n) { portNo_ = n; }
    // Take effect at the next OpenPort.
    void SetCommParams(int baud, char parity, int dataBits, int stopBits);
    // The largest read request; a running reader uses it from its next read.
    void SetReadChunk(int n);
    // Where the reader announces chunks; 0 announces nothing.
    void SetNotifyThread(std::uint32_t threadId);
    // The pause after closing, 200 ms; tests that cycle the port shorten it.
    void SetClosePauseMs(unsigned ms) { closePauseMs_ = ms; }

    // True when the port is open and the reader and writer run; false otherwise, with
    // everything closed and released.
    bool OpenPort();
    // Always true.
    bool ClosePort();
    bool IsOpen() const { return port_ != nullptr; }
    // Why the last OpenPort failed, for the user.
    const Status& OpenError() const { return openError_; }
    void ApplyLineSettings();

    // Appends count bytes of the staging ring from position start, wrapping, to destination;
    // returns count, or 0 when destination is null or there is no staging ring.
    int TakeReceived(ByteRing* destination, int start, int count) const;
    // The staging ring of the open port, for the thread that copies chunks out of it.
    std::shared_ptr<StagingRing> Staging() const { return staging_; }
    // Bytes the reader has stored since the port opened (0 when closed).
    std::uint64_t BytesReceived() const { return staging_ ? staging_->Stored() : 0; }
    // Where to post WM_COMM_SEND; 0 when closed.
    std::uint32_t WriterThreadId() const { return writer_ ? writer_->ThreadId() : 0; }

  private:
    bool StartThreads();
    // Waits up to 10 s for a thread told to stop; one that has not ended is left to end on
    // its own, keeping the line, stop event and staging ring it holds until then.
    void StopThread(CWorkerThread& thread, const char* name);
    void ReleaseAll();

    std::shared_ptr<StagingRing> staging_;
    std::shared_ptr<CCommReadThread> reader_;
    std::shared_ptr<CCommWriteThread> writer_;
    std::shared_ptr<CEvent> stopEvent_;
    std::shared_ptr<CSerialLine> port_;
    int portNo_ = 1;
    int baud_ = 9600;
    int dataBits_ = 8;
    int stopBits_ = 1;
    char parity_ = 'N';
    int stagingSize_ = 1024;
    Status openError_;
    int readChunk_ = 256;
    unsigned closePauseMs_ = 200;
};

}  // namespace orv
