#pragma once
// zintra-capture's frames and sensors published to an MQTT broker, under the topic tree
//   <prefix>/<receiver>/status                  "online" / "offline" (retained; the will)
//   <prefix>/<receiver>/sensors/<XX>/state      JSON once a second per sensor heard
//   <prefix>/<receiver>/sensors/<XX>/frames     JSON per intact frame (when asked)
// XX is the sensor's address in hexadecimal, as the strip shows it. The frames come from the
// manager thread and never wait for the network (CMqttPublisher's queue); the states are sent by
// a thread of this class.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mqtt/mqtt_publisher.h"
#include "tools/zintra_capture/capture_hrv.h"
#include "tools/zintra_capture/sensor_edf.h"

namespace orv {

struct CaptureMqttOptions {
    std::string url;  // empty: no MQTT
    int qos = 1;
    bool frames = false;       // every intact frame's samples too
    size_t queue = 10000;      // messages waiting at most while the broker is away
    std::string receiver;      // the receiver's name in the topics
    std::string settingsPath;  // empty: the default place
};

// The receiver's default name: this machine's host name and the COM port ("lab-pc-COM4"),
// with the characters topics cannot hold replaced by '_'.
std::string DefaultReceiverName(int com);

// The JSON of one frame and of one sensor's state, as documented in docs/user/mqtt.md.
std::string FrameJson(const SensorFrame& f, std::uint64_t seq, const std::string& time);
struct SensorState {
    int battery = 0, gain = 0;
    double intervalMs = 0;  // mean over the last period; 0 with fewer than two frames in it
    double frameRate = 0;   // frames a second over the last period
    std::string lastHeard;  // UTC, ISO 8601 with milliseconds
    std::uint64_t frames = 0;
    bool hrvShown = false;  // --hrv: pulse_rate_bpm, rmssd_ms and sdnn_ms, null when not trusted
    SensorHrvFigures hrv{};
};
std::string StateJson(const SensorState& s);
// UTC time with milliseconds: 2026-12-14T15:30:01.123Z
std::string IsoTime(std::int64_t unixMs);

class CCaptureMqtt {
  public:
    // hrv: the sensors' figures for the state messages; null without --hrv.
    explicit CCaptureMqtt(CaptureMqttOptions options, const CCaptureHrv* hrv = nullptr)
        : options_(std::move(options)), hrv_(hrv) {}
    ~CCaptureMqtt() { Stop(); }

    // Reads the settings file and starts connecting; an error for a bad URL or settings file.
    Status Start(std::function<void(const Status&)> fatal);
    // An intact frame (manager thread).
    void OnFrame(const SensorFrame& f);
    // Publishes the last states, waits briefly for the queue, disconnects.
    void Stop();
    MqttFigures Figures() const;
    // "host:port" of the broker, once started.
    const std::string& Broker() const { return broker_; }
    std::string Topic(const std::string& leaf) const { return root_ + "/" + leaf; }

  private:
    struct Sensor {
        bool heard = false;
        int battery = 0, gain = 0;
        std::int64_t lastMs = 0;  // wall clock
        std::uint32_t lastTick = 0;
        std::uint64_t frames = 0, seq = 0;
        int periodFrames = 0;
        double periodIntervals = 0;
        int periodGaps = 0;
    };
    void StateLoop();
    void PublishStates(double periodS);

    CaptureMqttOptions options_;
    const CCaptureHrv* hrv_;
    std::string root_;
    std::string broker_;
    std::unique_ptr<CMqttPublisher> publisher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::array<Sensor, 256> sensors_{};
    std::thread stateThread_;
};

}  // namespace orv
