// zintra-capture publishing to a real mosquitto broker on 127.0.0.1: every intact frame arrives,
// in order, at QoS 1; a broker stopped and started again costs no log line and is reconnected,
// the outage told as it happens; a broker never reached ends the run with status 3; a refused
// password and a settings file others may read are told clearly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "tests/mqtt/broker.h"
#include "tests/tools/sensor_sim/sim_process.h"
#include "tests/tools/zintra_capture/capture_process.h"
#include "tests/zintra/log_lines.h"

namespace orv {
namespace {

using test::Broker;
using test::CaptureProcess;
using test::FindRun;
using test::HexBytes;
using test::ReadLines;
using test::Subscriber;

// The simulator and the tool must be given the same number to meet on one port.
constexpr int kCom = 76;

// Each sensor has its own battery, period and sample count, so values mixed up between addresses
// would show. Periods of 20, 25 and 40 ms give 50 + 40 + 25 = 115 frames a second before the
// corrupted ones are taken off. The 60 s outlast each run of the tool.
const std::vector<std::string> kThreeSensors = {"wireless",
                                                "--sensor",
                                                "addr=0x11,battery=91,period=20,samples=4",
                                                "--sensor",
                                                "addr=0x22,battery=72,gain=5,period=25,samples=10",
                                                "--sensor",
                                                "addr=0x33,battery=53,period=40,samples=8",
                                                "--corrupt-every",
                                                "11",
                                                "--duration",
                                                "60"};

// Each sensor's frames as published: the samples of each, in the order they arrived.
std::map<int, std::vector<std::string>> PublishedFrames(
    const std::vector<std::pair<std::string, std::string>>& messages) {
    // Anchored at the end only, so the receiver's name in front doesn't matter.
    static const std::regex topic(R"(/sensors/([0-9A-F]{2})/frames$)");
    static const std::regex samples(R"("samples":\[([0-9,]*)\])");
    std::map<int, std::vector<std::string>> frames;
    for (const auto& [t, payload] : messages) {
        std::smatch mt, ms;
        // State and status messages fail one of the two patterns and are passed over. The rest
        // keep the order of arrival within their address; topic part "1A" becomes key 26.
        if (!std::regex_search(t, mt, topic) || !std::regex_search(payload, ms, samples)) continue;
        frames[std::stoi(mt[1], nullptr, 16)].push_back(ms[1]);
    }
    return frames;
}

// The same from the protocol log.
std::map<int, std::vector<std::string>> LoggedFrames(const std::vector<std::string>& logged) {
    std::map<int, std::vector<std::string>> frames;
    for (const std::string& line : logged) {
        const std::vector<std::uint8_t> f = HexBytes(line);
        std::string s;
        // Samples start at byte 7 and the last byte isn't one of them: a line of 12 bytes gives
        // bytes 7 to 10. Joined by commas without spaces, they equal the text between the brackets
        // of the published JSON.
        for (size_t i = 7; i + 1 < f.size(); ++i)
            s += (s.empty() ? "" : ",") + std::to_string(f[i]);
        // A line too short to hold an address makes at() throw, which fails the test instead of
        // reading past the end.
        frames[f.at(2)].push_back(s);
    }
    return frames;
}

TEST(ZintraCaptureMqtt, EveryIntactFrameArrivesInOrderAndStatesComeOnceASecond) {
    SimProcess sim("mqtt-order");
    Broker broker(sim.Path(""));
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker.Port(), "zintra/lab/#");
    // The tool may start only once the subscription stands; frames published earlier would be
    // missing from the comparison with the log.
    ASSERT_TRUE(sub.WaitSubscribed(1));
    ASSERT_TRUE(sim.Start(kCom, kThreeSensors));
    CaptureProcess capture(sim.Path("capture"));
    const std::string pro = sim.Path("pro.txt");
    ASSERT_TRUE(
        capture.Start({"--com", std::to_string(kCom), "--protocol-log", pro, "--mqtt", broker.Url(),
                       "--mqtt-frames", "--mqtt-receiver", "lab", "--seconds", "4"}));
    ASSERT_EQ(capture.Wait(15000), 0) << capture.Err();
    // The tool has ended, but its last messages may still be on their way from the broker to the
    // subscriber.
    Sleep(300);
    const auto messages = sub.Messages();
    const std::vector<std::string> logged = ReadLines(pro);
    // Without this floor two empty maps would compare equal below. Some 100 intact frames a second
    // for 4 s leave ample room above 250.
    ASSERT_GT(logged.size(), 250u);
    // Equal maps mean no frame lost, doubled or out of order within a sensor. How the sensors
    // interleave isn't compared.
    EXPECT_EQ(PublishedFrames(messages), LoggedFrames(logged));
    // A state per sensor about once a second, and the receiver's status.
    int states = 0;
    for (const auto& [topic, payload] : messages)
        if (topic == "zintra/lab/sensors/22/state") {
            ++states;
            EXPECT_TRUE(std::regex_match(
                payload,
                std::regex(R"(\{"battery":72,"gain":5,"frame_interval_ms":[0-9.]+,)"
                           R"("frame_rate":[0-9.]+,"last_heard":"[0-9T:.-]+Z","frames":[0-9]+\})")))
                << payload;
        }
    // One less than the 4 s of the run, as the first and last second may be cut short.
    EXPECT_GE(states, 3);
    // The offline status has to come after all frames and states, as the very last message.
    EXPECT_EQ(messages.back(),
              std::make_pair(std::string("zintra/lab/status"), std::string("offline")));
    EXPECT_NE(capture.Out().find("0 dropped while the broker was away, 1 connections"),
              std::string::npos)
        << capture.Out();
}

// With --hrv the state carries each sensor's pulse figures, null until a trusted minute of beats.
TEST(ZintraCaptureMqtt, WithHrvTheStateCarriesThePulseFiguresNullAtFirst) {
    // Three seconds are far short of the minute the figures need, so each state must show null for
    // all three. The pattern has to match the whole payload, which also fixes their place at the
    // end.
    SimProcess sim("mqtt-hrv");
    Broker broker(sim.Path(""));
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker.Port(), "zintra/lab/#");
    ASSERT_TRUE(sub.WaitSubscribed(1));
    ASSERT_TRUE(sim.Start(kCom, kThreeSensors));
    CaptureProcess capture(sim.Path("capture"));
    ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--mqtt", broker.Url(), "--hrv",
                               "--mqtt-receiver", "lab", "--seconds", "3"}));
    ASSERT_EQ(capture.Wait(15000), 0) << capture.Err();
    Sleep(300);
    int states = 0;
    for (const auto& [topic, payload] : sub.Messages())
        if (topic == "zintra/lab/sensors/22/state") {
            ++states;
            EXPECT_TRUE(std::regex_match(
                payload, std::regex(R"(\{"battery":72,.*,"frames":[0-9]+,"pulse_rate_bpm":null,)"
                                    R"("rmssd_ms":null,"sdnn_ms":null\})")))
                << payload;
        }
    EXPECT_GE(states, 2);
}

// Every address at USB speed: each sensor's state every second and every frame, none dropped
// from the bounded queue at QoS 1.
TEST(ZintraCaptureMqtt, EverySensorOfAFullReceiverIsPublished) {
    SimProcess sim("mqtt-256");
    Broker broker(sim.Path(""));
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker.Port(), "zintra/lab/#");
    ASSERT_TRUE(sub.WaitSubscribed(1));
    ASSERT_TRUE(
        sim.Start(kCom, {"wireless", "--sensors", "256", "--baud", "0", "--duration", "60"}));
    CaptureProcess capture(sim.Path("capture"));
    const std::string pro = sim.Path("pro.txt");
    ASSERT_TRUE(
        capture.Start({"--com", std::to_string(kCom), "--protocol-log", pro, "--mqtt", broker.Url(),
                       "--mqtt-frames", "--mqtt-receiver", "lab", "--seconds", "4"}));
    ASSERT_EQ(capture.Wait(20000), 0) << capture.Err();
    // The subscriber has had everything once the broker's last word, the status, came.
    for (const Deadline d(10000); !d.Expired(); Sleep(100)) {
        // When the 10 s run out the loop just ends; the comparisons below then fail with what did
        // arrive.
        const auto m = sub.Messages();
        if (!m.empty() && m.back().first == "zintra/lab/status") break;
    }
    const auto messages = sub.Messages();
    const std::vector<std::string> logged = ReadLines(pro);
    // At least 100 frames per address on average over the 4 s, so the queue was really under load.
    ASSERT_GT(logged.size(), 256u * 100);
    EXPECT_EQ(PublishedFrames(messages), LoggedFrames(logged));
    std::map<int, int> states;
    static const std::regex state(R"(^zintra/lab/sensors/([0-9A-F]{2})/state$)");
    for (const auto& [topic, payload] : messages) {
        std::smatch m;
        if (std::regex_match(topic, m, state)) ++states[std::stoi(m[1], nullptr, 16)];
    }
    // Checked before the loop below, which sees only addresses that sent a state and would pass
    // over a missing one.
    ASSERT_EQ(states.size(), 256u);
    for (const auto& [addr, count] : states) EXPECT_GE(count, 2) << addr;
    // The leading space keeps a count such as 10 from matching.
    EXPECT_NE(capture.Out().find(" 0 dropped while the broker was away, 1 connections"),
              std::string::npos)
        << capture.Out();
}

TEST(ZintraCaptureMqtt, ABrokerGoneAndBackCostsNoLogLineAndIsReconnected) {
    SimProcess sim("mqtt-restart");
    Broker broker(sim.Path(""));
    ASSERT_TRUE(broker.Start());
    Subscriber sub(broker.Port(), "zintra/lab/#");
    ASSERT_TRUE(sub.WaitSubscribed(1));
    // One sensor at 20 ms sends 50 frames a second, and the simulator's own log of them is the
    // reference for the tool's.
    ASSERT_TRUE(sim.Start(kCom, {"wireless", "--sensor", "addr=0x11,period=20,samples=4",
                                 "--frame-log", sim.Path("frames.txt"), "--duration", "60"}));
    CaptureProcess capture(sim.Path("capture"));
    const std::string pro = sim.Path("pro.txt");
    // A queue of 20 messages: the broker's two seconds away overflow it.
    ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--protocol-log", pro, "--mqtt",
                               broker.Url(), "--mqtt-frames", "--mqtt-receiver", "lab",
                               "--mqtt-queue", "20", "--seconds", "9"}));
    // Of the 9 s, about 2 pass connected and 2 without a broker, which leaves some 5 to reconnect
    // and publish again.
    Sleep(2000);
    broker.Stop();
    Sleep(2000);
    // The tool was given the URL once, at its start, so the broker has to return on the same port.
    ASSERT_TRUE(broker.Start());
    ASSERT_EQ(capture.Wait(20000), 0) << capture.Err();
    // Kept in a named string because the match results below point into it.
    const std::string out = capture.Out();
    // Every frame the simulator sent while the tool listened is logged.
    const std::vector<std::string> logged = ReadLines(pro);
    ASSERT_GT(logged.size(), 300u);
    sim.Stop();  // its frame log complete
    // The simulator started before the tool and stopped after it, so its log is longer at both
    // ends: the tool's lines are looked for as a run inside it, not compared for equality.
    EXPECT_GE(FindRun(logged, ReadLines(sim.Path("frames.txt"))), 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        out, m,
        std::regex(
            R"(MQTT: ([0-9]+) messages published, ([0-9]+) dropped while the broker was away, ([0-9]+) connections)")))
        << out;
    // Two seconds away bring about 100 frames for a queue of 20, so some must be dropped.
    EXPECT_GT(std::stoi(m[2]), 0) << out;
    // The first connection and the one after the restart; more would mean the link had flapped.
    EXPECT_EQ(m[3], "2") << out;
    // The user heard of the outage as it happened, in order: gone, overflowing, back.
    const std::string err = capture.Err();
    const std::string name = "MQTT broker 127.0.0.1:" + std::to_string(broker.Port());
    const size_t gone = err.find(name + " went away\n  ");
    const size_t full =
        err.find("MQTT queue full: the oldest messages are dropped\n  20 messages wait");
    const size_t back = err.find(name + " is back\n  away for ");
    // A text not found gives npos, the largest size_t, which could satisfy the order checks below;
    // so presence is checked first.
    ASSERT_NE(gone, std::string::npos) << err;
    ASSERT_NE(full, std::string::npos) << err;
    ASSERT_NE(back, std::string::npos) << err;
    EXPECT_LT(gone, full) << err;
    EXPECT_LT(full, back) << err;
    // Frames came again after the broker was back.
    const auto frames = PublishedFrames(sub.Messages());
    ASSERT_EQ(frames.count(0x11), 1u);
    // The 2 s before the stop give only about 100 frames, and the 5 s after the return some 250
    // more.
    EXPECT_GT(frames.at(0x11).size(), 100u);
}

TEST(ZintraCaptureMqtt, ABrokerNeverReachedIsToldAndEndsTheRunWithItsOwnStatus) {
    SimProcess sim("mqtt-none");
    ASSERT_TRUE(sim.Start(kCom, kThreeSensors));
    const std::string pro = sim.Path("pro.txt");
    CaptureProcess capture(sim.Path("capture"));
    // A loopback port nobody listens on.
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    // A report every 4 s in a run of 5 s gets one progress report printed while the broker is
    // still missing.
    ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--protocol-log", pro, "--mqtt", url,
                               "--seconds", "5", "--report", "4"}));
    // Status 3 sets this apart from a refused client or bad settings, which end with 1.
    EXPECT_EQ(capture.Wait(15000), 3) << capture.Err();
    // The scheme has a colon too, so the port is taken after the last one.
    const std::string broker = "MQTT broker 127.0.0.1:" + url.substr(url.rfind(':') + 1);
    EXPECT_NE(capture.Err().find(broker + " cannot be reached; trying again\n  "),
              std::string::npos)
        << capture.Err();
    EXPECT_NE(capture.Err().find(broker + " was never reached\n  nothing was published"),
              std::string::npos)
        << capture.Err();
    EXPECT_NE(capture.Out().find(broker + " not reached for "), std::string::npos) << capture.Out();
    // The logs were written all the same.
    EXPECT_GT(ReadLines(pro).size(), 50u);
}

TEST(ZintraCaptureMqtt, RefusedPasswordAndSettingsOthersMayReadAreTold) {
    SimProcess sim("mqtt-refused");
    Broker broker(sim.Path(""), "lab", "right-secret");
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(sim.Start(kCom, kThreeSensors));
    const std::string settings = sim.Path("mqtt.conf");
    // The temporary stream is closed at the end of its statement, so the text is on file before
    // the mode changes. The mode is set each time, since rewriting an existing file keeps its old
    // one.
    auto writeSettings = [&](const std::string& text, mode_t mode) {
        std::ofstream(settings) << text;
        ::chmod(settings.c_str(), mode);
    };
    struct Case {
        std::string text;
        mode_t mode;
        std::string path;
        std::string told;
    };
    // Only the first row gets as far as the broker; the others fail on the settings. The 0644 row
    // holds the right password, so its mode alone is to blame. The rows with empty text point the
    // tool at a directory and at a file that doesn't exist.
    const Case cases[] = {
        {"username = lab\npassword = wrong-secret\n", 0600, settings,
         "MQTT publishing failed\n  MQTT broker 127.0.0.1:" + std::to_string(broker.Port()) +
             " refused the client: Connection Refused: not authorised."},
        {"username = lab\npassword = right-secret\n", 0644, settings,
         "may be read by others (mode 0644): it holds a password; chmod 600 " + settings},
        {"", 0600, sim.Path(""), "is not a regular file"},
        {"", 0600, sim.Path("none.conf"), "none.conf: No such file or directory"},
        {"user = lab\n", 0600, settings, "mqtt.conf:1: not a setting: user = lab"},
    };
    for (const Case& c : cases) {
        writeSettings(c.text, c.mode);
        CaptureProcess capture(sim.Path("capture"));
        ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--mqtt", broker.Url(),
                                   "--mqtt-settings", c.path, "--seconds", "5"}));
        // Ending with 1 rather than 3 shows that the tool treats these as errors of setup and not
        // as a broker out of reach.
        EXPECT_EQ(capture.Wait(15000), 1) << c.told;
        EXPECT_NE(capture.Err().find(c.told), std::string::npos) << capture.Err();
    }
    // The right password gets through.
    writeSettings("username = lab\npassword = right-secret\n", 0600);
    // The same broker now accepts the client, which proves that the first row was refused for its
    // password.
    CaptureProcess capture(sim.Path("capture"));
    ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--mqtt", broker.Url(),
                               "--mqtt-settings", settings, "--seconds", "2"}));
    EXPECT_EQ(capture.Wait(15000), 0) << capture.Err();
}

}  // namespace
}  // namespace orv
