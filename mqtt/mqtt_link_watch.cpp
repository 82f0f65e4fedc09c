/*
 * Compares each set of MQTT figures with the remembered state and returns notices for changes
 * only. Update must see the figures regularly, since it sets the outage's start and drop count
 * that Reminder reads.
 */
#include "mqtt/mqtt_link_watch.h"

namespace orv {
namespace {

// Rounds to the nearest second: 1499 ms gives "1 s", 1500 ms gives "2 s".
std::string Seconds(std::uint32_t ms) { return std::to_string((ms + 500) / 1000) + " s"; }

}  // namespace

std::string CMqttLinkWatch::Waiting(const MqttFigures& f) const {
    return std::to_string(f.waiting) + (f.waiting == 1 ? " message waits" : " messages wait") +
           " (" + std::to_string(queueLimit_) + " at most are kept)";
}

std::vector<MqttNotice> CMqttLinkWatch::Update(const MqttFigures& f, std::uint32_t nowMs) {
    std::vector<MqttNotice> notices;
    const std::string name = "MQTT broker " + broker_;
    if (f.connected && !connected_) {
        // A first connection made before any trouble was told passes without a notice.
        if (awayTold_) {
            std::string detail = "away for " + Seconds(nowMs - awaySinceMs_);
            // With 10 drops before the outage and 14 now, the notice says 4.
            if (f.dropped > droppedBefore_)
                detail += ", " + std::to_string(f.dropped - droppedBefore_) + " messages dropped";
            detail += "; " + std::to_string(f.waiting) + " waiting are being sent";
            notices.push_back({name + (everConnected_ ? " is back" : " reached"), detail});
        }
        connected_ = everConnected_ = true;
        awayTold_ = droppingTold_ = false;
        // What the outage dropped is in the line above.
        droppedSeen_ = f.dropped;
    } else if (!f.connected && connected_) {
        connected_ = false;
        awayTold_ = true;
        awaySinceMs_ = nowMs;
        droppedBefore_ = f.dropped;
        notices.push_back({name + " went away", Waiting(f)});
    } else if (!f.connected && !everConnected_ && !awayTold_ &&
               nowMs - startMs_ >= kFirstConnectMs) {
        awayTold_ = true;
        // Nothing was ever connected, so the outage counts from the start and includes every drop.
        awaySinceMs_ = startMs_;
        droppedBefore_ = 0;
        notices.push_back({name + " cannot be reached; trying again", Waiting(f)});
    }
    // Told once until the next connection clears droppingTold_, however many messages follow.
    if (f.dropped > droppedSeen_ && !droppingTold_) {
        droppingTold_ = true;
        notices.push_back({"MQTT queue full: the oldest messages are dropped",
                           std::to_string(queueLimit_) + " messages wait for " + name});
    }
    droppedSeen_ = f.dropped;
    return notices;
}

std::string CMqttLinkWatch::Reminder(const MqttFigures& f, std::uint32_t nowMs) const {
    // Empty while connected, and also before a failed first connection has been told.
    if (connected_ || !awayTold_) return "";
    std::string line = "MQTT broker " + broker_ +
                       (everConnected_ ? " away for " : " not reached for ") +
                       Seconds(nowMs - awaySinceMs_) + ": " + Waiting(f);
    if (f.dropped > droppedBefore_)
        line += ", " + std::to_string(f.dropped - droppedBefore_) + " dropped";
    return line + "\n";
}

}  // namespace orv
