#pragma once
// zintra's link to a receiver without any window: owns the communication manager, the frame
// handling with its sensor table and both logs (CZintraModel), and the latest state of what is
// shown (CPendingView). A frame goes one way: the port's reader stamps it, the manager thread
// assembles it and hands it to the model here, and the model records what changed as latest
// state; a front end (the Qt dialog, a Win32 dialog, zintra-capture) is woken through
// WakeUp() and takes that state on its own thread with Take. The engine calls nothing of a
// front end.
//
// Threads: every public call on one front-end thread (the GUI thread), except WakeUp's
// Waitable, which that thread waits on. The manager thread runs OnFrameReceived and
// OnCommLost. The front-end thread never waits for a disk or for a lock held across I/O: the
// logs are written by their own threads. Close waits for the manager thread only.
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/status.h"
#include "platform/waitable.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/comm_mgr.h"
#include "zintra/zintra_model.h"
#include "zintra/zintra_pending.h"

namespace orv {

class CZintraLink : private CCommMgr, private IZintraView, private IWaveSink {
  public:
    CZintraLink();
    ~CZintraLink() override;

    // Opens the link to COM port at baud; false with the port's reason in OpenError().
    bool Open(int port, int baud);
    const Status& OpenError() const { return Port().OpenError(); }
    // Closes both logs and then the link; the manager hands on every frame already received
    // first. Nothing when closed.
    void Close();
    // For a tool that keeps everything: closes the link first, whose manager hands on every
    // frame already received, then the logs, and waits until they are written.
    void CloseKeepingEveryFrame();
    using CCommMgr::IsOpen;
    // The pauses after opening and closing the port (tests shorten them).
    using CCommMgr::SetPauseMs;

    // Bytes the current (or last) link had to drop because frame handling fell a ring behind
    // the line; each link counts from 0.
    using CCommMgr::OverrunBytes;

    // The frame handling, the sensor table and the logs, for the front end's commands:
    // choosing a sensor, the strip's keys and clicks, the sweep, the filter, the log boxes.
    CZintraModel& Model() { return model_; }
    const CZintraModel& Model() const { return model_; }

    // Signalled from the first change after a Take until the next Take.
    Waitable WakeUp() const { return wake_.Signalled(); }
    // Called (on the manager thread) at the first change after a Take, for a front end that
    // cannot wait on WakeUp; it must only post a wake-up to its own thread.
    void SetWakeCallback(std::function<void()> wake) { wakeCallback_ = std::move(wake); }
    // Called on the manager thread with every frame after the link's own handling, for a tool
    // that keeps more than the logs (EDF+ files, a broker). Set before Open; it must not block.
    using FrameObserver = std::function<void(const std::uint8_t* frame, int length, Tick arrival)>;
    void SetFrameObserver(FrameObserver observer) { frameObserver_ = std::move(observer); }
    // Moves what changed since the last Take into batch. A loss of the link is in the batch
    // only when it is the current link's (not one the front end closed since).
    void Take(ViewBatch& batch);

    // The manager thread's frame handler, public so that tests can play the manager thread:
    // one complete frame, timed when its last byte arrived.
    void HandleFrame(const std::uint8_t* frame, int length, Tick arrival);
    // Waits until the logs have written what they were given (for tools and tests, never on
    // a GUI thread); false when timeoutMs passed first.
    bool WaitForLogs(int timeoutMs) { return model_.WaitForLogs(timeoutMs); }

  private:
    // CCommMgr, on the manager thread.
    void OnFrameReceived(const std::uint8_t* frame, std::int32_t length) override;
    void OnCommLost(const Status& reason) override;
    // IZintraView and IWaveSink: recorded as latest state under the model lock, any thread.
    void InsertDeviceItem(const DeviceItem& item) override;
    void UpdateDeviceItem(const DeviceItem& item) override;
    void DeleteDeviceItem(int addr) override;
    void ShowDevice(int addr, const char* caption) override;
    void ShowDetails(const DeviceDetails& fields) override;
    void LogFailed(int kind, const Status& why) override;
    void AddSamples(const WaveSample* v, int n) override;
    void Clear() override;
    void SetSamples(const WaveSample* samples, int n) override;
    // Wakes the front end when woken is true; never waits for it.
    void Wake(bool woken);

    CPendingView pending_;
    CEvent wake_{true};
    std::function<void()> wakeCallback_;
    FrameObserver frameObserver_;
    CZintraModel model_;
    // Counts the links opened, so a loss reported late is not taken for a later link's.
    std::atomic<int> generation_{0};
};

}  // namespace orv
