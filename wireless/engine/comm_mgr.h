#pragma once
// The communication manager: owns the serial port and a manager thread per open link. The
// port's reader announces each received chunk, stamped with its arrival time, to the manager
// thread, which copies it into the 2048-byte assembly ring, cuts out complete frames and hands
// each to OnFrameReceived, with FrameTime() telling when the frame's last byte arrived. The
// manager thread wakes at the screen's pace (every 30 ms at most) and then takes every chunk
// waiting; the staging ring holds far more than the line brings in that time.
//
// Threads: OpenComm, CloseComm and destruction run on the dialog's thread. OnFrameReceived runs
// on the manager thread, never on the dialog's; whatever it shares with the dialog's thread its
// implementer must guard. The assembly ring is touched by one manager thread at a time: a new
// manager waits for an earlier one that outlived its close before it touches the ring.
// OverrunCount and OverrunBytes may be read from any thread; they count from 0 for each link.
//
// When the link dies on its own (the device hung up or a read failed: a pulled adapter, an
// ended simulator) the manager thread calls OnCommLost once, after every frame received before
// it. A CloseComm is never reported: a loss the manager comes to after CloseComm began is
// dropped, and once CloseComm returns no call is running. The port stays open until closed.
//
// CloseComm waits while the manager works through the notices queued before it, however slow
// the machine. Only a manager held in one owner call for 500 ms is let go: CloseComm then
// returns with that call still running, and the notices after it are dropped.
//
// An owner whose OnFrameReceived uses its own members calls CloseComm and then
// WaitForManager in its destructor, so no frame reaches a half-destroyed object.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/status.h"
#include "wireless/engine/brin_comm.h"
#include "wireless/engine/byte_ring.h"

namespace orv {

class CManagerThread;

class CCommMgr {
  public:
    CCommMgr();
    virtual ~CCommMgr();
    CCommMgr(const CCommMgr&) = delete;
    CCommMgr& operator=(const CCommMgr&) = delete;

    // True when the link to COM port is open at baud, false otherwise. Opening another port
    // while open closes the whole link first.
    bool OpenComm(int port, int baud);
    // Closes the link; does nothing when closed.
    void CloseComm();
    bool IsOpen() const { return port_.IsOpen(); }
    // After CloseComm: waits, without bound, for a manager thread that the close let go
    // (for owners' destructors).
    void WaitForManager();

    // The pauses after opening and closing, 200 ms each; tests that cycle the link shorten
    // them.
    void SetPauseMs(unsigned ms);
    const CBrinComm& Port() const { return port_; }

    // Chunks the manager found overwritten in the staging ring (it had fallen more than a
    // ring's length behind the reader), and their bytes; both were dropped.
    std::uint64_t OverrunCount() const { return overrunCount_.load(std::memory_order_relaxed); }
    std::uint64_t OverrunBytes() const { return overrunBytes_.load(std::memory_order_relaxed); }

  protected:
    // Once per complete frame in stream order, on the manager thread; frame is valid during the
    // call only and holds length = N + 8 bytes.
    virtual void OnFrameReceived(const std::uint8_t* frame, std::int32_t length) = 0;
    // During OnFrameReceived: the multimedia clock's reading when the reader read the frame's
    // last byte.
    std::uint32_t FrameTime() const { return frameTime_; }
    // The link died on its own; reason holds the system's account of it. On the manager
    // thread, once per opened link; an owner that wants the link closed posts that to its own
    // thread (CloseComm waits for the manager, so it must not be called from here).
    virtual void OnCommLost([[maybe_unused]] const Status& reason) {}

  private:
    friend class CManagerThread;
    // The manager thread's body: takes announced chunks until WM_QUIT.
    void ManagerLoop(CManagerThread& self);
    void TakeChunk(CManagerThread& self, const ThreadMsg& msg);
    void TakeLoss(CManagerThread& self, const ThreadMsg& msg);

    int currentPort_ = 0;
    CBrinComm port_;
    std::shared_ptr<CManagerThread> manager_;
    // A manager thread that a close let go while it was held in an owner call; the next
    // manager or the destructor waits for it.
    std::shared_ptr<CManagerThread> lingering_;
    ByteRing assemblyRing_;
    unsigned pauseMs_ = 200;
    std::uint32_t frameTime_ = 0;  // manager thread
    std::atomic<std::uint64_t> overrunCount_{0};
    std::atomic<std::uint64_t> overrunBytes_{0};
};

}  // namespace orv
