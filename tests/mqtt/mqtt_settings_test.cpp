// The broker URL and the settings file's lines.
#include "mqtt/mqtt_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tools/zintra_capture/capture_mqtt.h"

namespace orv {
namespace {

TEST(MqttUrl, HostPortTlsAndPrefix) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool tls;
        const char* prefix;
    };
    const Case cases[] = {
        {"mqtt://broker.lan", true, "broker.lan", 1883, false, "zintra"},
        {"mqtt://127.0.0.1:1884/labs/ward3/", true, "127.0.0.1", 1884, false, "labs/ward3"},
        {"mqtts://broker.lan", true, "broker.lan", 8883, true, "zintra"},
        {"http://broker.lan", false, "", 0, false, ""},
        {"mqtt://user:secret@broker.lan", false, "", 0, false, ""},  // never on the command line
        {"mqtt://broker.lan:0", false, "", 0, false, ""},
        {"mqtt://broker.lan:x1", false, "", 0, false, ""},
        {"mqtt://:1883", false, "", 0, false, ""},
        {"mqtt://broker.lan/a/#", false, "", 0, false, ""},
    };
    for (const Case& c : cases) {
        MqttUrl url;
        std::string error;
        ASSERT_EQ(ParseMqttUrl(c.text, url, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.tls, c.tls);
        EXPECT_EQ(url.prefix, c.prefix);
    }
}

TEST(MqttSettings, PrivateFileWithCommentsAndNoFileAtTheDefaultPlace) {
    const std::string path = ::testing::TempDir() + "mqtt-settings.conf";
    std::ofstream(path) << "# the lab's broker\nusername = lab \npassword=s3cret # kept here\n"
                           "cafile = /etc/orv/ca.pem\n\n";
    ::chmod(path.c_str(), 0600);
    MqttSettings s;
    ASSERT_TRUE(ReadMqttSettings(path, true, s));
    EXPECT_EQ(s.username, "lab");
    EXPECT_EQ(s.password, "s3cret");
    EXPECT_EQ(s.cafile, "/etc/orv/ca.pem");
    EXPECT_TRUE(ReadMqttSettings(path + ".none", false, s));
    EXPECT_FALSE(ReadMqttSettings(path + ".none", true, s));
    ::chmod(path.c_str(), 0640);
    const Status st = ReadMqttSettings(path, true, s);
    EXPECT_NE(st.message().find("may be read by others (mode 0640)"), std::string::npos)
        << st.message();
}

TEST(MqttJson, FrameAndState) {
    const std::uint8_t samples[] = {16, 32, 255};
    EXPECT_EQ(FrameJson({0x1A, 3, 85, samples, 3, 0, 0}, 7, "2026-12-14T15:30:01.123Z"),
              R"({"sensor":"1A","seq":7,"time":"2026-12-14T15:30:01.123Z","gain":3,)"
              R"("battery":85,"samples":[16,32,255]})");
    EXPECT_EQ(StateJson({91, 5, 20.04, 49.96, "2026-12-14T15:30:01.123Z", 1234}),
              R"({"battery":91,"gain":5,"frame_interval_ms":20.0,"frame_rate":50.0,)"
              R"("last_heard":"2026-12-14T15:30:01.123Z","frames":1234})");
    EXPECT_EQ(IsoTime(1797262201123), "2026-12-14T15:30:01.123Z");
}

}  // namespace
}  // namespace orv
