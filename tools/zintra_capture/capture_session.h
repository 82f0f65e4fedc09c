#pragma once
// zintra's receiving side without windows: the engine's CCommMgr link to the receiver feeds
// the dialog's own frame handler (CZintraModel) with its two logs; beside it each sensor's
// frames are counted for the tool's report. What ends a capture on its own (a log that cannot
// be written, the link lost) is raised as a fault for the main thread to act on.
//
// Threads: everything public runs on one main thread; the frame handler and the model's calls
// into the view run on the manager thread. Counts and the fault cross under their own mutexes.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "tools/zintra_capture/capture_report.h"
#include "wireless/app/zintra_model.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/comm_mgr.h"

namespace orv {

// Why a capture must end before it was told to.
struct CaptureFault {
    enum class Kind { LinkLost, LogFailed };
    Kind kind = Kind::LinkLost;
    int log = kDataLog;  // for LogFailed: which log
    Status why;
};

class CZintraCapture : private CCommMgr, private IZintraView, private IWaveSink {
  public:
    // address: the sensor whose samples the data log gets; 0 for the first heard.
    explicit CZintraCapture(int address);
    ~CZintraCapture() override;

    // Opens the logs asked for (an empty path: none), before the link so that they miss no
    // frame. With a chosen address the data log's file is created now and written from when
    // that sensor is heard. False, with the fault raised, when a log cannot be created.
    bool OpenLogs(const std::string& protocolPath, const std::string& dataPath);
    // Opens the link to COM port at baud; false with the port's reason in OpenError().
    bool Open(int port, int baud);
    const Status& OpenError() const { return Port().OpenError(); }
    // Closes the link, whose manager first hands on every frame already received, then the
    // logs, so each complete frame heard is in them. Safe to call more than once.
    void Stop();

    // Signalled from the moment a fault is raised.
    Waitable FaultRaised() const { return faultRaised_.Signalled(); }
    // The first fault raised, if any.
    std::optional<CaptureFault> Fault() const;

    // The sensors heard, in the order first heard.
    std::vector<SensorReport> Sensors() const;
    // Whether a frame of the sensor at addr has been handled.
    bool Heard(int addr) const;
    // Bytes the link had to drop because frame handling fell a ring behind the line.
    using CCommMgr::OverrunBytes;

  private:
    // CCommMgr, on the manager thread.
    void OnFrameReceived(const std::uint8_t* frame, std::int32_t length) override;
    // The adapter was pulled or the receiver's end closed: after every frame received before.
    void OnCommLost(const Status& reason) override;

    // IZintraView and IWaveSink: no widgets here, so the strip, caption, details and wave are
    // not kept; only a failed log matters.
    void InsertDeviceItem(const DeviceItem&) override {}
    void UpdateDeviceItem(const DeviceItem&) override {}
    void DeleteDeviceItem(int) override {}
    void ShowDevice(int, const char*) override {}
    void ShowDetails(const DeviceDetails&) override {}
    void WaveChanged() override {}
    void LogFailed(int kind, const Status& why) override;
    void AddSamples(const WaveSample*, int) override {}
    void Clear() override {}
    void SetSamples(const WaveSample*, int) override {}

    void RaiseFault(CaptureFault fault);
    bool OpenLog(int kind, const std::string& path);

    const int address_;
    CZintraModel model_;
    // The data log waiting for the chosen sensor (manager thread once the link is open).
    std::string pendingDataLog_;
    // Set once the data log has been taken up, so the report marks its sensor after it closed.
    std::atomic<bool> dataLogTaken_{false};

    mutable std::mutex countMutex_;
    std::array<SensorCount, 256> counts_{};

    mutable std::mutex faultMutex_;
    std::optional<CaptureFault> fault_;
    CEvent faultRaised_{true};
};

}  // namespace orv
