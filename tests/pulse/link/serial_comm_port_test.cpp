/*
 * Runs the real serial port against a pseudo terminal: the port opens the slave end under a
 * registered COM number, while the test plays the device at the other end. The settings parser is
 * checked on its own. The fixture gives each process its own configuration folder, set before a
 * port is registered.
 */
#include "pulse/link/serial_comm_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/port_map.h"
#include "platform/pseudo_terminal.h"

namespace orv {
namespace {

TEST(ParseCommSettings, ReadsTheSettingsText) {
    LineSettings s;
    ASSERT_TRUE(ParseCommSettings("19200,n,8,1", s));
    EXPECT_EQ(s.baud, 19200u);
    EXPECT_EQ(s.parity, 'n');
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.stopBits, 1);
    // These lack fields, end in an extra comma, or give a speed that is zero or no number.
    for (const char* bad : {"", "9600", "9600,n,8", "9600,n,8,1,", "0,n,8,1", "x,n,8,1"})
        EXPECT_FALSE(ParseCommSettings(bad, s)) << bad;
}

class SerialCommPortTest : public ::testing::Test {
  protected:
    SerialCommPortTest() {
        const auto dir =
            std::filesystem::temp_directory_path() / ("kestrow-port-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        config_ = dir.string();
        // The variable stays set after the test; the destructor removes only the folder.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    ~SerialCommPortTest() override { std::filesystem::remove_all(config_); }
    std::string config_;
};

TEST_F(SerialCommPortTest, ReceivesSendsAndNoticesTheFarEndGoing) {
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    ASSERT_TRUE(RegisterComPort(7, pty.SlaveName()));
    CSerialCommPort port;
    ASSERT_TRUE(port.Open({7, "9600,n,8,1", 2048, 512, true, true}));
    EXPECT_TRUE(port.Notify());
    EXPECT_EQ(port.PollEvent(), CommEvent::None);

    const std::uint8_t reply[] = {0x20, 0x31, 0x78};
    pty.WriteSome(reply, 3);
    ASSERT_EQ(port.PollEvent(), CommEvent::DataReceived);
    EXPECT_EQ(port.InBufferCount(), 3);
    std::uint8_t buf[8];
    // Asking for 8 returns the 3 bytes present instead of waiting for more.
    ASSERT_EQ(port.Input(buf, 8), 3);
    EXPECT_EQ(buf[2], 0x78);

    const std::uint8_t cmd[] = {0x20, 0x33};
    ASSERT_TRUE(port.Output(cmd, 2));
    std::uint8_t got[4];
    EXPECT_EQ(pty.ReadSome(got, 4), 2u);

    // Closing the master end is what the port reports as a hang-up; the port itself must still be
    // closed.
    pty.Close();
    EXPECT_EQ(port.PollEvent(), CommEvent::HangUp);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialCommPortTest, MissingPortFailsWithAReason) {
    CSerialCommPort port;
    // Port 9 is not registered here, so there is no device name to open.
    const Status st = port.Open({9, "9600,n,8,1", 2048, 512, true, true});
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(st.message().empty());
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace orv
