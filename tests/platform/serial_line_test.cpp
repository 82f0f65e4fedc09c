#include "platform/serial_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace orv {
namespace {

// A pseudo-terminal: the test holds the far end, the line opens the near end by name.
struct Pty {
    int master = -1;
    std::string name;
    Pty() {
        int slave = -1;
        char buf[128];
        if (openpty(&master, &slave, buf, nullptr, nullptr) == 0) {
            name = buf;
            ::close(slave);
        }
    }
    ~Pty() { CloseFar(); }
    void CloseFar() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

TEST(SerialLine, BytesFlowBothWays) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name)) << pty.name;
    ASSERT_TRUE(line.Configure({115200, 'n', 8, 1}));
    const std::uint8_t out[] = {0x20, 0x31};
    ASSERT_TRUE(line.Write(out, 2));
    std::uint8_t got[8] = {};
    ASSERT_EQ(::read(pty.master, got, sizeof got), 2);
    EXPECT_EQ(got[1], 0x31);

    const std::uint8_t in[] = {0x0A, 0x0D, 0x11, 0xFF};  // untouched by any tty processing
    ASSERT_EQ(::write(pty.master, in, 4), 4);
    pollfd p{line.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    const ReadResult r = line.Read(got, sizeof got);
    ASSERT_EQ(r.state, ReadResult::State::Data);
    ASSERT_EQ(r.count, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 4), std::vector<std::uint8_t>(in, in + 4));
    EXPECT_EQ(line.Read(got, sizeof got).state, ReadResult::State::Empty);
}

TEST(SerialLine, SecondOpenOfTheSamePortFails) {
    Pty pty;
    CSerialLine first, second;
    ASSERT_TRUE(first.Open(pty.name));
    const Status st = second.Open(pty.name);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("in use"), std::string::npos) << st.message();
    first.Close();
    EXPECT_TRUE(second.Open(pty.name));
}

TEST(SerialLine, NonStandardBaudAndMissingDevice) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    EXPECT_TRUE(line.Configure({250000, 'n', 8, 1}));
    EXPECT_FALSE(line.Configure({9600, 'x', 8, 1}));
    CSerialLine missing;
    EXPECT_FALSE(missing.Open("/dev/orv-no-such-port"));
    CSerialLine file;
    EXPECT_EQ(file.Open("/etc/hostname").kind(), Status::Kind::BadArgument);
}

TEST(SerialLine, FarEndClosingReadsAsHangUp) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    pty.CloseFar();
    pollfd p{line.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    std::uint8_t buf[16];
    EXPECT_EQ(line.Read(buf, sizeof buf).state, ReadResult::State::HangUp);
}

}  // namespace
}  // namespace orv
