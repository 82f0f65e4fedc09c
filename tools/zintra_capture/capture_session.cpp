#include "tools/zintra_capture/capture_session.h"

#include <filesystem>

#include "wireless/app/device_list.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

constexpr int kAddrByte = 2;
constexpr int kGainByte = 3;
constexpr int kBatteryByte = 4;
constexpr int kCountByte = 6;
constexpr int kFirstSample = 7;

// The frame handler's own test: a frame whose checksum fails or whose length disagrees with
// its sample count is dropped there, so it is not counted here either.
bool IsIntact(const std::uint8_t* frame, int length) {
    return length >= kMinFrame && frame[kCountByte] + kMinFrame == length &&
           CheckSum(frame, length - 1) == frame[length - 1];
}

// The save prompt answered with the path given on the command line.
class CGivenPath : public IPrompts {
  public:
    explicit CGivenPath(std::string path) : path_(std::move(path)) {}
    void MessageBox(const std::string&) override {}
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return path_; }

  private:
    std::string path_;
};

}  // namespace

CZintraCapture::CZintraCapture(int address) : address_(address), model_(*this, *this) {}

CZintraCapture::~CZintraCapture() {
    Stop();
    WaitForManager();
}

bool CZintraCapture::OpenLog(int kind, const std::string& path) {
    CGivenPath given(path);
    const bool open = model_.ToggleLog(kind, given);
    if (open && kind == kDataLog) dataLogTaken_.store(true, std::memory_order_relaxed);
    return open;
}

bool CZintraCapture::OpenLogs(const std::string& protocolPath, const std::string& dataPath) {
    if (!protocolPath.empty() && !OpenLog(kProtocolLog, protocolPath)) return false;
    if (dataPath.empty()) return true;
    if (address_ == 0) return OpenLog(kDataLog, dataPath);
    // The chosen sensor may be heard after others, and the frame handler shows (and so logs)
    // the first heard until told otherwise: the file is made now, so that a bad path is told at
    // once, and taken up when the sensor is heard.
    COutFile probe;
    if (Status st = probe.Open(dataPath); !st) {
        RaiseFault({CaptureFault::Kind::LogFailed, kDataLog, std::move(st)});
        return false;
    }
    pendingDataLog_ = dataPath;
    return true;
}

bool CZintraCapture::OpenEdfDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string probe = dir + "/.zintra-capture-probe";
    COutFile file;
    Status st = ec ? Status::FromErrno("create " + dir, ec.value()) : file.Open(probe);
    file.Close();
    std::filesystem::remove(probe, ec);
    if (!st) {
        RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
        return false;
    }
    edf_ = std::make_unique<CSensorEdfFiles>(dir);
    return true;
}

bool CZintraCapture::StartMqtt(const CaptureMqttOptions& options) {
    mqtt_ = std::make_unique<CCaptureMqtt>(options);
    Status st = mqtt_->Start([this](const Status& why) {
        RaiseFault({CaptureFault::Kind::MqttFailed, kDataLog, why});
    });
    if (st) return true;
    RaiseFault({CaptureFault::Kind::MqttFailed, kDataLog, std::move(st)});
    mqtt_.reset();
    return false;
}

bool CZintraCapture::Open(int port, int baud) { return OpenComm(port, baud) != 0; }

void CZintraCapture::Stop() {
    CloseComm();
    model_.CloseLogs();
    if (mqtt_) mqtt_->Stop();
    if (edf_) {
        if (Status st = edf_->CloseAll(); !st)
            RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
    }
}

void CZintraCapture::OnFrameReceived(const std::uint8_t* frame, std::int32_t length) {
    model_.OnFrameReceived(frame, length);
    if (!IsIntact(frame, length)) return;
    const int addr = frame[kAddrByte];
    const SensorFrame f{addr,
                        frame[kGainByte],
                        frame[kBatteryByte],
                        frame + kFirstSample,
                        frame[kCountByte],
                        timeGetTime(),
                        std::time(nullptr)};
    if (edf_) {
        if (Status st = edf_->Add(f); !st)
            RaiseFault({CaptureFault::Kind::EdfFailed, kDataLog, std::move(st)});
    }
    if (mqtt_) mqtt_->OnFrame(f);
    {
        std::lock_guard lock(countMutex_);
        counts_[static_cast<std::size_t>(addr)].Add(timeGetTime());
    }
    if (addr == address_ && !pendingDataLog_.empty()) {
        // Its first frame made it known; from its next one the data log follows it.
        model_.SelectDevice(addr);
        OpenLog(kDataLog, pendingDataLog_);
        pendingDataLog_.clear();
    }
}

void CZintraCapture::OnCommLost(const Status& reason) {
    RaiseFault({CaptureFault::Kind::LinkLost, kDataLog, reason});
}

void CZintraCapture::LogFailed(int kind, const Status& why) {
    RaiseFault({CaptureFault::Kind::LogFailed, kind, why});
}

void CZintraCapture::RaiseFault(CaptureFault fault) {
    std::lock_guard lock(faultMutex_);
    if (!fault_) fault_ = std::move(fault);
    faultRaised_.Set();
}

std::optional<CaptureFault> CZintraCapture::Fault() const {
    std::lock_guard lock(faultMutex_);
    return fault_;
}

bool CZintraCapture::Heard(int addr) const {
    std::lock_guard lock(countMutex_);
    return counts_[static_cast<std::size_t>(addr & 0xFF)].frames > 0;
}

std::vector<SensorReport> CZintraCapture::Sensors() const {
    const Tick now = timeGetTime();
    std::vector<SensorReport> sensors = model_.WithDevices([now](const CDeviceTable& table) {
        std::vector<SensorReport> heard;
        for (int i = 0; i < table.Size(); ++i) {
            const _Sensor_Dev& d = table.At(i);
            heard.push_back({d.addr, 0, d.battery, 0, IsSilent(d, now), false});
        }
        return heard;
    });
    // The model's selected address 0 means none shown.
    const int selected = model_.SelectedAddr();
    const bool taken = dataLogTaken_.load(std::memory_order_relaxed);
    const int logged = taken && selected != 0 ? selected : -1;
    std::lock_guard lock(countMutex_);
    for (SensorReport& s : sensors) {
        const SensorCount& c = counts_[static_cast<std::size_t>(s.addr)];
        s.frames = c.frames;
        s.meanIntervalMs = c.MeanIntervalMs();
        s.dataLogged = s.addr == logged;
    }
    return sensors;
}

}  // namespace orv
