/*
 * Turns frames and sensor states into JSON and hands them to a CMqttPublisher from two threads.
 * OnFrame updates the sensor's counters under the mutex and, if asked, publishes the frame;
 * StateLoop wakes about once a second and has PublishStates copy and clear the period's counters,
 * then publish outside the lock. Start sets the topic root and the publisher before it starts the
 * state thread, and Stop joins that thread before it stops the publisher.
 */
#include "tools/zintra_capture/capture_mqtt.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orv {
namespace {

constexpr auto kStateEvery = std::chrono::seconds(1);

// Wall clock, for the times in the messages; periods are measured with the steady clock in
// StateLoop.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A slash would add a topic level, and + and # are wildcards not allowed in a published topic.
// "a/b+1" becomes "a_b_1". The cast keeps UTF-8 bytes from 0x80 up, which would be negative where
// char is signed.
std::string TopicSafe(std::string s) {
    for (char& c : s)
        if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return s;
}

std::string Hex2(int addr) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", addr & 0xFF);
    return text;
}

}  // namespace

std::string DefaultReceiverName(int com) {
    char host[256] = {};
    // gethostname may leave a cut name unterminated; the zeroed last byte, kept out of its reach,
    // ends the string.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof host, "receiver");
    return TopicSafe(std::string(host) + "-COM" + std::to_string(com));
}

std::string IsoTime(std::int64_t unixMs) {
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm t{};
    // The reentrant form is needed because the frame thread and the state thread both format
    // times.
    gmtime_r(&seconds, &t);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<int>(unixMs % 1000));
    return text;
}

std::string FrameJson(const SensorFrame& f, std::uint64_t seq, const std::string& time) {
    std::string json = "{\"sensor\":\"" + Hex2(f.addr) + "\",\"seq\":" + std::to_string(seq) +
                       ",\"time\":\"" + time + "\",\"gain\":" + std::to_string(f.gain) +
                       ",\"battery\":" + std::to_string(f.battery) + ",\"samples\":[";
    // A frame without samples gives an empty array.
    for (int i = 0; i < f.count; ++i) {
        if (i) json += ',';
        json += std::to_string(f.samples[i]);
    }
    return json + "]}";
}

std::string StateJson(const SensorState& s) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\"frame_interval_ms\":%.1f,\"frame_rate\":%.1f",
                  s.intervalMs, s.frameRate);
    std::string json =
        "{\"battery\":" + std::to_string(s.battery) + ",\"gain\":" + std::to_string(s.gain) + "," +
        numbers + ",\"last_heard\":\"" + s.lastHeard + "\",\"frames\":" + std::to_string(s.frames);
    // Three cases: without HRV the fields are absent, with untrusted figures they are null, and
    // otherwise they carry numbers. A subscriber can thus tell switched off from not yet known.
    if (s.hrvShown && s.hrv.trusted) {
        char hrv[128];
        std::snprintf(hrv, sizeof hrv,
                      ",\"pulse_rate_bpm\":%.1f,\"rmssd_ms\":%.1f,\"sdnn_ms\":%.1f", s.hrv.rateBpm,
                      s.hrv.rmssdMs, s.hrv.sdnnMs);
        json += hrv;
    } else if (s.hrvShown) {
        json += ",\"pulse_rate_bpm\":null,\"rmssd_ms\":null,\"sdnn_ms\":null";
    }
    return json + "}";
}

Status CCaptureMqtt::Start(std::function<void(const Status&)> fatal) {
    MqttUrl url;
    std::string error;
    if (!ParseMqttUrl(options_.url, url, error)) return Status::BadArgument(error);
    MqttSettings settings;
    const bool chosen = !options_.settingsPath.empty();
    const std::string path = chosen ? options_.settingsPath : DefaultMqttSettingsPath();
    if (Status st = ReadMqttSettings(path, chosen, settings); !st) return st;
    // Must be set before the publisher is made, since Topic("status") below builds on it.
    root_ = url.prefix + "/" + TopicSafe(options_.receiver);
    broker_ = url.host + ":" + std::to_string(url.port);
    publisher_ = std::make_unique<CMqttPublisher>(url, settings, options_.qos, options_.queue,
                                                  "zintra-capture-" + TopicSafe(options_.receiver),
                                                  Topic("status"));
    publisher_->OnFatal(std::move(fatal));
    if (Status st = publisher_->Start(); !st) return st;
    // Started last: a failure above leaves no thread behind, and the thread finds publisher_
    // already set.
    stateThread_ = std::thread(&CCaptureMqtt::StateLoop, this);
    return Status::Ok();
}

void CCaptureMqtt::OnFrame(const SensorFrame& f) {
    if (!publisher_) return;
    const std::int64_t now = NowMs();
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(mutex_);
        Sensor& s = sensors_[static_cast<size_t>(f.addr & 0xFF)];
        // The first frame of a period adds no gap, so the silence across a period's edge is not
        // counted. Frames at 1000, 1100 and 1200 ms give two gaps totalling 200, a mean of 100 ms.
        if (s.heard && s.periodFrames > 0) {
            s.periodIntervals += static_cast<double>(f.ms - s.lastTick);
            ++s.periodGaps;
        }
        s.heard = true;
        s.battery = f.battery;
        s.gain = f.gain;
        s.lastMs = now;
        s.lastTick = f.ms;
        ++s.frames;
        ++s.periodFrames;
        // Counted per sensor from 1, even when frames are not published.
        seq = ++s.seq;
    }
    if (options_.frames)
        publisher_->Publish(Topic("sensors/" + Hex2(f.addr) + "/frames"),
                            FrameJson(f, seq, IsoTime(now)));
}

void CCaptureMqtt::PublishStates(double periodS) {
    std::vector<std::pair<int, SensorState>> states;
    {
        std::lock_guard lock(mutex_);
        for (int addr = 0; addr < 256; ++addr) {
            Sensor& s = sensors_[static_cast<size_t>(addr)];
            // Once heard, a sensor keeps getting state messages; when it falls silent they show a
            // rate of 0 and an unchanged last_heard.
            if (!s.heard) continue;
            SensorState st;
            st.battery = s.battery;
            st.gain = s.gain;
            st.intervalMs = s.periodGaps ? s.periodIntervals / s.periodGaps : 0.0;
            st.frameRate = periodS > 0 ? s.periodFrames / periodS : 0.0;
            st.lastHeard = IsoTime(s.lastMs);
            st.frames = s.frames;
            st.hrvShown = hrv_ != nullptr;
            states.emplace_back(addr, st);
            // Cleared under the same lock as the copy, so no frame is lost or counted in two
            // periods.
            s.periodFrames = 0;
            s.periodGaps = 0;
            s.periodIntervals = 0;
        }
    }
    for (auto& [addr, st] : states) {
        // Figures takes the HRV object's own mutex; calling it here avoids holding both locks at
        // once.
        if (st.hrvShown) st.hrv = hrv_->Figures(addr);
        publisher_->Publish(Topic("sensors/" + Hex2(addr) + "/state"), StateJson(st));
    }
}

void CCaptureMqtt::StateLoop() {
    auto last = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_until(lock, last + kStateEvery, [this] { return stopping_; });
        if (stopping_) break;
        const auto now = std::chrono::steady_clock::now();
        // The measured length is used because a wake-up can be late: 25 frames in 1.25 s are 20 a
        // second, not 25.
        const double periodS = std::chrono::duration<double>(now - last).count();
        last = now;
        // PublishStates locks this same mutex, which is not recursive, so holding it here would
        // deadlock.
        lock.unlock();
        PublishStates(periodS);
        lock.lock();
    }
}

void CCaptureMqtt::Stop() {
    if (!publisher_) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the state thread cannot miss the change between its test and its
        // wait.
        stopping_ = true;
        wake_.notify_all();
    }
    // Not joinable when Start failed before the thread began or when Stop has already run, as with
    // the destructor's second call.
    if (stateThread_.joinable()) stateThread_.join();
    publisher_->Stop();
}

MqttFigures CCaptureMqtt::Figures() const {
    return publisher_ ? publisher_->Figures() : MqttFigures{};
}

}  // namespace orv
