#pragma once
// What the user is told of the link to the broker while messages are published in the
// background: when it cannot be reached at first, goes away, starts dropping messages from a full
// queue, and comes back, each once, with how many messages wait. Plain logic: it is shown the
// publisher's figures and the time, and answers with the notices that became due.
#include <cstdint>
#include <string>
#include <vector>

#include "mqtt/mqtt_publisher.h"

namespace orv {

struct MqttNotice {
    std::string text;    // what happened: "MQTT broker 127.0.0.1:1883 went away"
    std::string detail;  // the figures under it: "120 messages wait (10000 at most are kept)"
};

class CMqttLinkWatch {
  public:
    // A first connection takes this long at most on a reachable broker; later it is "cannot be
    // reached".
    static constexpr std::uint32_t kFirstConnectMs = 3000;

    CMqttLinkWatch(std::string broker, size_t queueLimit, std::uint32_t startMs)
        : broker_(std::move(broker)), queueLimit_(queueLimit), startMs_(startMs) {}

    // The notices due now (none most of the time).
    std::vector<MqttNotice> Update(const MqttFigures& f, std::uint32_t nowMs);
    // A line for the periodic report while the broker is away or was never reached; empty while
    // it is connected.
    std::string Reminder(const MqttFigures& f, std::uint32_t nowMs) const;
    bool EverConnected() const { return everConnected_; }
    const std::string& Broker() const { return broker_; }

  private:
    std::string Waiting(const MqttFigures& f) const;

    const std::string broker_;
    const size_t queueLimit_;
    const std::uint32_t startMs_;
    bool everConnected_ = false;
    bool connected_ = false;
    bool awayTold_ = false;      // "cannot be reached" or "went away" said for this outage
    bool droppingTold_ = false;  // "the queue is full" said for this outage
    std::uint32_t awaySinceMs_ = 0;
    std::uint64_t droppedBefore_ = 0;  // dropped when this outage began
    std::uint64_t droppedSeen_ = 0;
};

}  // namespace orv
