#pragma once
// zintra's receiving side without windows: the same link owner as the dialog's (CZintraLink),
// with its frame handling, sensor table and two logs, as a command-line front end. What ends
// a capture on its own (a log that cannot be written, the link lost) is taken from the link's
// latest state and raised as a fault for the main thread to act on.
//
// Threads: everything public runs on one main thread, which waits on WakeUp.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/waitable.h"
#include "tools/zintra_capture/capture_hrv.h"
#include "tools/zintra_capture/capture_mqtt.h"
#include "tools/zintra_capture/capture_report.h"
#include "tools/zintra_capture/sensor_edf.h"
#include "zintra/zintra_link.h"

namespace orv {

// Why a capture must end before it was told to.
struct CaptureFault {
    enum class Kind { LinkLost, LogFailed, EdfFailed, MqttFailed, BeatsFailed };
    Kind kind = Kind::LinkLost;
    int log = kDataLog;  // for LogFailed: which log
    Status why;
};

class CZintraCapture {
  public:
    // address: the sensor whose samples the data log gets; 0 for the first heard.
    explicit CZintraCapture(int address);
    ~CZintraCapture();
    CZintraCapture(const CZintraCapture&) = delete;
    CZintraCapture& operator=(const CZintraCapture&) = delete;

    // Opens the logs asked for (an empty path: none), before the link so that they miss no
    // frame. With a chosen address the data log's file is created now and written from when
    // that sensor is heard. False, with the fault raised, when a log cannot be created.
    bool OpenLogs(const std::string& protocolPath, const std::string& dataPath);
    // One EDF+ file per sensor in dir, made if missing; false, with the fault raised, when it
    // cannot be made or written to.
    bool OpenEdfDir(const std::string& dir);
    // A beat list per sensor: its figures in the sensor lines (and, started after this, the
    // state messages) when shown, and with a folder (made if missing) one beat file per sensor
    // there; false, with the fault raised, when the folder cannot be made or written to.
    bool StartHrv(bool shown, const std::string& beatsDir);
    // Publishing to the broker; false, with the fault raised, for a bad settings file. A broker
    // that refuses the client raises the fault later.
    bool StartMqtt(const CaptureMqttOptions& options);
#if ORV_HAVE_MQTT
    MqttFigures MqttCounts() const { return mqtt_ ? mqtt_->Figures() : MqttFigures{}; }
    std::string MqttBroker() const { return mqtt_ ? mqtt_->Broker() : std::string(); }
#endif
    // Opens the link to COM port at baud; false with the port's reason in OpenError().
    bool Open(int port, int baud);
    const Status& OpenError() const { return link_.OpenError(); }
    // Closes the link, whose manager first hands on every frame already received, then the
    // logs, and waits until they are written, so each complete frame heard is in them. Safe
    // to call more than once.
    void Stop();

    // Signalled when the link has something for Tick.
    Waitable WakeUp() const { return link_.WakeUp(); }
    // Takes what the link recorded and runs its periodic checks: a failed log or a lost link
    // becomes the fault. Call on every wake-up and now and then.
    void Tick();
    // The first fault raised, if any.
    std::optional<CaptureFault> Fault() const { return fault_; }

    // The sensors heard, in the order first heard.
    std::vector<SensorReport> Sensors() const;
    // Whether a frame of the sensor at addr has been handled.
    bool Heard(int addr) const;
    // Bytes the link had to drop because frame handling fell a ring behind the line.
    std::uint64_t OverrunBytes() const { return link_.OverrunBytes(); }

  private:
    void RaiseFault(CaptureFault fault);
    bool OpenLog(int kind, const std::string& path);

    const int address_;
    // On the manager thread, after the link's own frame handling: EDF+ files and the broker.
    void OnFrame(const std::uint8_t* frame, int length, orv::Tick arrival);
    bool HasFrameObservers() const;
    // A fault raised off the main thread (manager, broker), taken up by Tick.
    void RaiseLater(CaptureFault fault);

    CZintraLink link_;
    ViewBatch batch_;
    // The data log follows the first sensor heard (from the start) or the chosen one (from
    // when it is heard).
    bool dataLogAtOnce_ = false;
    bool dataLogFollows_ = false;

    // Written on the manager thread only, finished by Stop once the manager is done. EDF+ and
    // MQTT come from libraries built for Linux only.
#if ORV_HAVE_EDF
    std::unique_ptr<CSensorEdfFiles> edf_;
#endif
#if ORV_HAVE_MQTT
    std::unique_ptr<CCaptureMqtt> mqtt_;
#endif
    std::unique_ptr<CCaptureHrv> hrv_;
    bool hrvShown_ = false;

    std::mutex laterMutex_;
    std::optional<CaptureFault> later_;
    std::optional<CaptureFault> fault_;
};

}  // namespace orv
