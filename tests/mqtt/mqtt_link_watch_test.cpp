// What a user is told of the broker link, from the publisher's figures over time: each event once,
// with the figures that matter, and nothing while all is well.
#include "mqtt/mqtt_link_watch.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

MqttFigures Figures(bool connected, std::uint64_t waiting, std::uint64_t dropped = 0) {
    MqttFigures f;
    f.connected = connected;
    f.waiting = waiting;
    f.dropped = dropped;
    return f;
}

struct Step {
    std::uint32_t ms;
    MqttFigures figures;
    std::vector<std::string> told;  // "text | detail" of each notice due at this step
};

std::vector<std::string> Told(CMqttLinkWatch& watch, const Step& s) {
    std::vector<std::string> told;
    for (const MqttNotice& n : watch.Update(s.figures, s.ms))
        told.push_back(n.text + " | " + n.detail);
    return told;
}

TEST(MqttLinkWatch, EachEventIsToldOnceWithItsFigures) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"connects at once: nothing to say",
         {{100, Figures(false, 2), {}},
          {200, Figures(true, 0), {}},
          {60000, Figures(true, 1), {}}}},
        {"never reached: told once, after the first connection's grace",
         {{2999, Figures(false, 3), {}},
          {3000,
           Figures(false, 4),
           {"MQTT broker h:1 cannot be reached; trying again | 4 messages wait (50 at most are "
            "kept)"}},
          {9000, Figures(false, 20), {}}}},
        {"reached late",
         {{3000,
           Figures(false, 1),
           {"MQTT broker h:1 cannot be reached; trying again | 1 message waits (50 at most are "
            "kept)"}},
          {12400,
           Figures(true, 9),
           {"MQTT broker h:1 reached | away for 12 s; 9 waiting are being sent"}}}},
        {"gone, overflowing, back",
         {{1000, Figures(true, 0), {}},
          {5000,
           Figures(false, 7),
           {"MQTT broker h:1 went away | 7 messages wait (50 at most are kept)"}},
          {9000,
           Figures(false, 50, 3),
           {"MQTT queue full: the oldest messages are dropped | 50 messages wait for MQTT broker "
            "h:1"}},
          {9100, Figures(false, 50, 9), {}},
          {25000,
           Figures(true, 50, 30),
           {"MQTT broker h:1 is back | away for 20 s, 30 messages dropped; 50 waiting are being "
            "sent"}},
          {26000,
           Figures(false, 0, 30),
           {"MQTT broker h:1 went away | 0 messages wait (50 at most are kept)"}},
          {27000,
           Figures(false, 50, 31),
           {"MQTT queue full: the oldest messages are dropped | 50 messages wait for MQTT broker "
            "h:1"}},
          {28000,
           Figures(true, 10, 31),
           {"MQTT broker h:1 is back | away for 2 s, 1 messages dropped; 10 waiting are being "
            "sent"}}}},
    };
    for (const Case& c : cases) {
        CMqttLinkWatch watch("h:1", 50, 0);
        for (const Step& s : c.steps) EXPECT_EQ(Told(watch, s), s.told) << c.name << " at " << s.ms;
    }
}

TEST(MqttLinkWatch, ReminderOnlyWhileAwayAndTheClockMayWrap) {
    // The millisecond counter wraps every 49.7 days; the watch measures spans across it.
    const std::uint32_t start = 0xFFFFF000u;
    CMqttLinkWatch watch("h:1", 50, start);
    EXPECT_TRUE(watch.Update(Figures(true, 0), start + 100).empty());
    EXPECT_EQ(watch.Reminder(Figures(true, 0), start + 200), "");
    watch.Update(Figures(false, 5), start + 1000);
    EXPECT_EQ(watch.Reminder(Figures(false, 8, 2), start + 11000),
              "MQTT broker h:1 away for 10 s: 8 messages wait (50 at most are kept), 2 dropped\n");
    EXPECT_TRUE(watch.EverConnected());

    CMqttLinkWatch never("h:1", 50, start);
    never.Update(Figures(false, 1), start + 4000);
    EXPECT_EQ(never.Reminder(Figures(false, 1), start + 6000),
              "MQTT broker h:1 not reached for 6 s: 1 message waits (50 at most are kept)\n");
    EXPECT_FALSE(never.EverConnected());
}

}  // namespace
}  // namespace orv
