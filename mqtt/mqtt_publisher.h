#pragma once
// Publishes messages to an MQTT broker (libmosquitto) without ever making its callers wait for
// the network: Publish puts the message in a bounded queue under a short lock and returns; a
// thread of its own hands messages to libmosquitto while the broker is connected, at most
// kInFlight unacknowledged at a time. While the broker is away messages wait in the queue; when
// the queue is full the oldest is dropped and counted. libmosquitto's network thread reconnects
// with back-off (1 s doubling to 30 s). A broker that refuses the client (bad user name or
// password, not authorised) is a fatal error: retrying would never help.
//
// Threads: Publish and the figures from any thread; Start and Stop from one owner thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mqtt/mqtt_settings.h"
#include "platform/status.h"

struct mosquitto;

namespace orv {

struct MqttFigures {
    std::uint64_t queued = 0;     // taken by Publish
    std::uint64_t published = 0;  // handed to the broker (acknowledged at QoS 1 and 2)
    std::uint64_t dropped = 0;    // pushed out of a full queue
    std::uint64_t connects = 0;   // successful connections, the first included
    std::uint64_t waiting = 0;    // in the queue or handed over and not yet acknowledged
    bool connected = false;
};

class CMqttPublisher {
  public:
    static constexpr int kInFlight = 100;

    // qos 0..2 for every message; queueLimit messages wait at most. clientId names the client
    // at the broker. statusTopic: retained "online" on connecting, and the broker's will,
    // retained "offline", when the link dies.
    CMqttPublisher(MqttUrl url, MqttSettings settings, int qos, size_t queueLimit,
                   std::string clientId, std::string statusTopic);
    ~CMqttPublisher();
    CMqttPublisher(const CMqttPublisher&) = delete;
    CMqttPublisher& operator=(const CMqttPublisher&) = delete;

    // Sets up the client and starts connecting in the background; an error for what cannot work
    // at all (TLS files that cannot be read, a bad host name is only found later).
    Status Start();
    // Called once, from libmosquitto's thread, when the broker refused the client.
    void OnFatal(std::function<void(const Status&)> fatal) { fatal_ = std::move(fatal); }
    // Never waits for the network.
    void Publish(std::string topic, std::string payload);
    // Sends what the queue holds for up to waitMs while connected, says "offline", disconnects.
    void Stop(int waitMs = 2000);

    MqttFigures Figures() const;

  private:
    struct Message {
        std::string topic, payload;
    };
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    void Sender();

    const MqttUrl url_;
    const MqttSettings settings_;
    const int qos_;
    const size_t queueLimit_;
    const std::string clientId_, statusTopic_;
    std::function<void(const Status&)> fatal_;

    mosquitto* mosq_ = nullptr;
    std::thread sender_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Message> queue_;
    int inFlight_ = 0;
    bool stopping_ = false;
    bool refused_ = false;
    MqttFigures figures_;
};

}  // namespace orv
