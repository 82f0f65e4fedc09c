/*
 * Runs one capture on top of link_, which receives the frames and keeps the sensor table and the
 * two logs. The EDF+, beat and MQTT outputs are extra observers: they must be started before Open,
 * which hooks up OnFrame only if one exists, and StartHrv must come before StartMqtt for the
 * broker to get the figures. OnFrame runs on the manager thread, so its failures wait in later_
 * under a mutex until Tick moves them to fault_ on the main thread. Stop closes the link first and
 * the observers after it.
 */
#include "tools/zintra_capture/capture_session.h"

#include <ctime>
#include <filesystem>

#include "platform/out_file.h"
#include "wireless/engine/frame_assembly.h"
#include "zintra/device_list.h"

namespace orv {
namespace {

// The save prompt answered with the path given on the command line.
class CGivenPath : public IPrompts {
  public:
    explicit CGivenPath(std::string path) : path_(std::move(path)) {}
    // There is no window to show a message in; a log that fails reaches the user as a fault
    // through Tick.
    void MessageBox(const std::string&) override {}
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return path_; }

  private:
    std::string path_;
};

// The folder made if missing and a file created and removed in it.
Status MakeWritableDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string probe = dir + "/.zintra-capture-probe";
    COutFile file;
    // A folder that already exists is no error for create_directories. The probe then shows
    // whether files can really be created there, which the folder's existence alone does not tell.
    Status st = ec ? Status::FromErrno("create " + dir, ec.value()) : file.Open(probe);
    file.Close();
    // The file is closed first because Windows does not remove an open one. st is already settled,
    // so a failed removal does not change the result.
    std::filesystem::remove(probe, ec);
    return st;
}

}  // namespace

CZintraCapture::CZintraCapture(int address) : address_(address) {}

CZintraCapture::~CZintraCapture() { Stop(); }

bool CZintraCapture::OpenLog(int kind, const std::string& path) {
    CGivenPath given(path);
    const bool open = link_.Model().ToggleLog(kind, given);
    // Takes up what the link recorded at once, so that a log that failed to open is already in
    // Fault() when the caller sees false.
    Tick();
    return open;
}

bool CZintraCapture::OpenLogs(const std::string& protocolPath, const std::string& dataPath) {
    if (!protocolPath.empty() && !OpenLog(kProtocolLog, protocolPath)) return false;
    if (dataPath.empty()) return true;
    // Without a chosen address the frame handler's own choice, the first sensor heard, is the
    // right one, so the log can simply be switched on. The flag is set only if that worked.
    if (address_ == 0) return dataLogAtOnce_ = OpenLog(kDataLog, dataPath);
    // The chosen sensor may be heard after others, and the frame handler shows (and so logs)
    // the first heard until told otherwise: the file is made now, so that a bad path is told at
    // once, and taken up when the sensor is heard.
    COutFile file;
    if (Status st = file.Open(dataPath); !st) {
        RaiseFault({CaptureFault::Kind::LogFailed, kDataLog, std::move(st)});
        return false;
    }
    // The open file passes to the model here; from now on this class only remembers that the log
    // is waiting for address_.
    link_.Model().FollowWithDataLog(address_, std::move(file), dataPath);
    dataLogFollows_ = true;
    return true;
}

bool CZintraCapture::OpenEdfDir(const std::string& dir) {
#if ORV_HAVE_EDF
    if (Status st = MakeWritableDir(dir); !st) {
        // kDataLog only fills the log field, which has a meaning for LogFailed alone; the same
        // goes for the other faults below that are not about a log.
        RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
        return false;
    }
    edf_ = std::make_unique<CSensorEdfFiles>(dir);
    return true;
#else
    RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog,
                Status::NotSupported("EDF+ files in " + dir + ": not available in this build")});
    return false;
#endif
}

bool CZintraCapture::StartHrv(bool shown, const std::string& beatsDir) {
    if (!beatsDir.empty()) {
        if (Status st = MakeWritableDir(beatsDir); !st) {
            RaiseFault({CaptureFault::Kind::BeatsFailed, kDataLog, std::move(st)});
            return false;
        }
    }
    // Made even when the figures are not shown, since the beat files alone need it too. An empty
    // beatsDir means no files and skips the folder check above.
    hrv_ = std::make_unique<CCaptureHrv>(beatsDir);
    hrvShown_ = shown;
    return true;
}

bool CZintraCapture::StartMqtt(const CaptureMqttOptions& options) {
#if ORV_HAVE_MQTT
    // The broker side gets a plain pointer while hrv_ keeps the ownership, so StartHrv must not
    // replace the object after this.
    mqtt_ = std::make_unique<CCaptureMqtt>(options, hrvShown_ ? hrv_.get() : nullptr);
    // The callback may come from another thread, so it goes through RaiseLater. A failure of Start
    // itself is known here on the main thread and is raised directly.
    Status st = mqtt_->Start([this](const Status& why) {
        RaiseLater({CaptureFault::Kind::MqttFailed, kDataLog, why});
    });
    if (st) return true;
    RaiseFault({CaptureFault::Kind::MqttFailed, kDataLog, std::move(st)});
    // Dropped so that HasFrameObservers does not count a publisher that never started.
    mqtt_.reset();
    return false;
#else
    RaiseFault({CaptureFault::Kind::MqttFailed, kDataLog,
                Status::NotSupported("MQTT " + options.url + ": not available in this build")});
    return false;
#endif
}

bool CZintraCapture::Open(int port, int baud) {
    // Set before the port is opened, so that the observers get the very first frame. An observer
    // started after Open would stay without frames if there was none before.
    if (HasFrameObservers())
        link_.SetFrameObserver([this](const std::uint8_t* frame, int length, orv::Tick arrival) {
            OnFrame(frame, length, arrival);
        });
    return link_.Open(port, baud);
}

void CZintraCapture::Stop() {
    // Has to come first: once the link is closed no OnFrame runs any more, and the files and the
    // broker can be finished without a lock.
    link_.CloseKeepingEveryFrame();
#if ORV_HAVE_MQTT
    if (mqtt_) mqtt_->Stop();
#endif
#if ORV_HAVE_EDF
    if (edf_) {
        if (Status st = edf_->CloseAll(); !st)
            RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
    }
#endif
    if (hrv_) {
        if (Status st = hrv_->Close(); !st)
            RaiseFault({CaptureFault::Kind::BeatsFailed, kDataLog, std::move(st)});
    }
    // Takes up the failures that the last frames or the closing of the logs left behind, since no
    // wake-up may follow.
    Tick();
}

void CZintraCapture::OnFrame(const std::uint8_t* frame, int length, orv::Tick arrival) {
    // The fields below are read at fixed offsets, so a damaged or short frame must be turned away
    // before them.
    if (!IsIntact(frame, length)) return;
    // The samples are not copied: the pointer leads into the link's frame and is meant for use
    // during this call only.
    const SensorFrame f{frame[kFrameAddrByte],     frame[kFrameGainByte],  frame[kFrameBatteryByte],
                        frame + kFrameFirstSample, frame[kFrameCountByte], arrival,
                        std::time(nullptr)};
#if ORV_HAVE_EDF
    if (edf_) {
        if (Status st = edf_->Add(f); !st)
            RaiseLater({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
    }
#endif
#if ORV_HAVE_MQTT
    if (mqtt_) mqtt_->OnFrame(f);
#endif
    if (hrv_) {
        if (Status st = hrv_->Add(f.addr, f.samples, f.count, f.ms); !st)
            RaiseLater({CaptureFault::Kind::BeatsFailed, kDataLog, std::move(st)});
    }
}

bool CZintraCapture::HasFrameObservers() const {
    if (hrv_) return true;
#if ORV_HAVE_EDF
    if (edf_) return true;
#endif
#if ORV_HAVE_MQTT
    if (mqtt_) return true;
#endif
    return false;
}

void CZintraCapture::RaiseLater(CaptureFault fault) {
    std::lock_guard lock(laterMutex_);
    // Keeps the first failure. An output that has broken may fail again on each frame, and the
    // later reports would hide the cause.
    if (!later_) later_ = std::move(fault);
}

void CZintraCapture::Tick() {
    {
        std::lock_guard lock(laterMutex_);
        // later_ is not cleared, so each later Tick hands it over again; RaiseFault ignores that
        // because fault_ is already set.
        if (later_) RaiseFault(std::move(*later_));
    }
    link_.Model().OnTimer();
    link_.Take(batch_);
    // The order decides which fault is kept when several arrive in one batch: data log, protocol
    // log, then the lost link.
    for (int kind : {kDataLog, kProtocolLog}) {
        if (batch_.logFailed[static_cast<size_t>(kind)])
            RaiseFault({CaptureFault::Kind::LogFailed, kind,
                        batch_.logFailure[static_cast<size_t>(kind)]});
    }
    if (batch_.lost) RaiseFault({CaptureFault::Kind::LinkLost, kDataLog, batch_.lostReason});
}

void CZintraCapture::RaiseFault(CaptureFault fault) {
    // The first fault stays for the rest of the capture, so what Fault() tells is where the
    // trouble began and not what followed from it.
    if (!fault_) fault_ = std::move(fault);
}

bool CZintraCapture::Heard(int addr) const {
    return link_.Model().WithDevices([addr](const CDeviceTable& table) {
        for (int i = 0; i < table.Size(); ++i)
            if (table.At(i).addr == (addr & 0xFF) && table.At(i).frames > 0) return true;
        return false;
    });
}

std::vector<SensorReport> CZintraCapture::Sensors() const {
    // orv:: is needed because inside the class the name Tick means the member function.
    const orv::Tick now = timeGetTime();
    std::vector<SensorReport> sensors = link_.Model().WithDevices([now](const CDeviceTable& t) {
        std::vector<SensorReport> heard;
        for (int i = 0; i < t.Size(); ++i) {
            const SensorDev& d = t.At(i);
            // Borrows the mean from SensorCount: 251 frames with 5000 ms between the first and the
            // last give 5000 / 250 = 20.0 ms.
            SensorCount count{d.frames, d.firstFrameTime, d.lastFrameTime};
            heard.push_back(
                {d.addr, d.frames, d.battery, count.MeanIntervalMs(), IsSilent(d, now), false});
        }
        return heard;
    });
    // The model's selected address 0 means none shown.
    const int selected = link_.Model().SelectedAddr();
    const bool taken = dataLogAtOnce_ || (dataLogFollows_ && Heard(address_));
    // -1 is no sensor's address, so no line is marked until the data log really follows a sensor.
    const int logged = taken && selected != 0 ? selected : -1;
    for (SensorReport& s : sensors) {
        s.dataLogged = s.addr == logged;
        s.hrvShown = hrv_ && hrvShown_;
        // Asked for after WithDevices has returned, so the device table is not held while the
        // figures are fetched.
        if (s.hrvShown) s.hrv = hrv_->Figures(s.addr);
    }
    return sensors;
}

}  // namespace orv
