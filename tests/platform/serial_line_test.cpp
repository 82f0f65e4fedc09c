/*
 * Runs the serial line against a pseudo-terminal: the test holds the far end and the line opens
 * the near end by name. Data is awaited by polling the line's input descriptor and then fetched
 * with Read, which tells data, nothing yet and hang-up apart. Other tests cover exclusive opening,
 * frame formats, cancelling a blocked write and purging. The last two drop root rights in a child
 * process to see how a refused open is explained, and are skipped without root.
 */
#include "platform/serial_line.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "tests/platform/test_pty.h"

namespace orv {
namespace {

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

    // A terminal in its usual mode could turn 0x0D into 0x0A, swallow 0x11 as a flow control
    // character or hold bytes back until a line ends.
    const std::uint8_t in[] = {0x0A, 0x0D, 0x11, 0xFF};  // untouched by any tty processing
    ASSERT_EQ(::write(pty.master, in, 4), 4);
    pollfd p{line.Input().Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    const ReadResult r = line.Read(got, sizeof got);
    ASSERT_EQ(r.state, ReadResult::State::Data);
    ASSERT_EQ(r.count, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 4), std::vector<std::uint8_t>(in, in + 4));
    // With all four bytes taken, the read must return at once instead of waiting for more.
    EXPECT_EQ(line.Read(got, sizeof got).state, ReadResult::State::Empty);
}

TEST(SerialLine, SecondOpenOfTheSamePortFails) {
    Pty pty;
    CSerialLine first, second;
    ASSERT_TRUE(first.Open(pty.name));
    const Status st = second.Open(pty.name);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("in use"), std::string::npos) << st.message();
    // Closing must give up the exclusive claim, or the port would stay blocked for the second
    // line.
    first.Close();
    EXPECT_TRUE(second.Open(pty.name));
}

TEST(SerialLine, NonStandardBaudAndMissingDevice) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    // 250000 has no termios speed constant, so it needs the way for arbitrary rates.
    EXPECT_TRUE(line.Configure({250000, 'n', 8, 1}));
    EXPECT_FALSE(line.Configure({9600, 'x', 8, 1}));
    CSerialLine missing;
    EXPECT_FALSE(missing.Open("/dev/orv-no-such-port"));
    CSerialLine file;
    // An ordinary file is no terminal, so it is refused as a bad argument.
    EXPECT_EQ(file.Open("/etc/hostname").kind(), Status::Kind::BadArgument);
}

TEST(SerialLine, FarEndClosingReadsAsHangUp) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    pty.CloseFar();
    pollfd p{line.Input().Fd(), POLLIN, 0};
    // Poll reports a hang-up even though only POLLIN was asked for, so a reader waiting for data
    // wakes up.
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    std::uint8_t buf[16];
    EXPECT_EQ(line.Read(buf, sizeof buf).state, ReadResult::State::HangUp);
    // The reader must end: the line keeps saying hang-up, it never turns into "no data yet".
    EXPECT_EQ(line.Read(buf, sizeof buf).state, ReadResult::State::HangUp);
    EXPECT_FALSE(line.Write(buf, 4, 100));
}

TEST(SerialLine, EveryFrameFormatIsAccepted) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    const LineSettings good[] = {{9600, 'n', 8, 1},  {19200, 'e', 7, 1},  {38400, 'o', 8, 2},
                                 {57600, 'm', 8, 1}, {1200, 's', 5, 2},   {2000000, 'N', 6, 1},
                                 {31250, 'n', 8, 1}, {1234567, 'n', 8, 1}};
    for (const LineSettings& s : good)
        EXPECT_TRUE(line.Configure(s)) << s.baud << ' ' << s.parity << s.dataBits << s.stopBits;
    // Each entry has a single wrong field: speed 0, nine data bits, four data bits, three stop
    // bits.
    const LineSettings bad[] = {
        {0, 'n', 8, 1}, {9600, 'n', 9, 1}, {9600, 'n', 4, 1}, {9600, 'n', 8, 3}};
    for (const LineSettings& s : bad)
        EXPECT_FALSE(line.Configure(s)) << s.baud << ' ' << s.dataBits;
}

// Nobody reads the far end, so the write waits for room until told to stop.
TEST(SerialLine, WriteWaitingForRoomGivesUpWhenStopped) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    // A starting count of 1 makes the descriptor readable from the outset, so the stop is already
    // signalled when the write begins.
    const int stop = ::eventfd(1, EFD_CLOEXEC);
    ASSERT_GE(stop, 0);
    // 1 MiB is far more than a pseudo-terminal buffers, so the write cannot finish without a
    // reader.
    const std::vector<std::uint8_t> block(1 << 20, 0x55);
    const Status st = line.Write(block.data(), block.size(), -1, Waitable::FromFd(stop));
    ::close(stop);
    EXPECT_EQ(st.error(), ECANCELED) << st.message();
}

TEST(SerialLine, PurgeDropsWhatWaits) {
    Pty pty;
    CSerialLine line;
    ASSERT_TRUE(line.Open(pty.name));
    const std::uint8_t stale[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(::write(pty.master, stale, sizeof stale), 5);
    pollfd p{line.Input().Fd(), POLLIN, 0};
    // The pty hands bytes over asynchronously; wait until all five are there.
    for (const Deadline d(1000); line.BytesWaiting() < 5 && !d.Expired();) Sleep(1);
    EXPECT_EQ(line.BytesWaiting(), 5u);
    line.Purge();
    EXPECT_EQ(line.BytesWaiting(), 0u);
    std::uint8_t buf[8];
    EXPECT_EQ(line.Read(buf, sizeof buf).state, ReadResult::State::Empty);
    // A new byte must still arrive after the purge, and alone, which shows that only the old input
    // was dropped.
    const std::uint8_t fresh = 9;
    ASSERT_EQ(::write(pty.master, &fresh, 1), 1);
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    const ReadResult r = line.Read(buf, sizeof buf);
    ASSERT_EQ(r.state, ReadResult::State::Data);
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(buf[0], 9);
}

// Hands the pseudo-terminal to uid 0 and gid with mode, then opens it as nobody (uid and gid
// 65534, no other groups) in a child process and returns what the refusal said.
std::string RefusalAsNobody(const Pty& pty, gid_t gid, mode_t mode) {
    if (::chown(pty.name.c_str(), 0, gid) != 0 || ::chmod(pty.name.c_str(), mode) != 0)
        return "chown/chmod failed";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The order matters: once the uid is given up, the process may no longer change its groups
        // or gid. Exit codes 3 and 4 tell the parent that the setup or the reporting failed. _exit
        // skips the exit handlers and buffers inherited from the test program.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        CSerialLine line;
        const std::string msg = line.Open(pty.name).message();
        const bool written =
            ::write(pipeFds[1], msg.data(), msg.size()) == static_cast<ssize_t>(msg.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::string msg;
    char buf[256];
    // Ends when no write end is open any more, which is why the parent closes its own copy first.
    // Reading before waitpid also keeps the child from getting stuck on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        msg.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
    return msg;
}

TEST(SerialLine, UserWithoutRightsLearnsTheOwningGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the port to a group and drop rights";
    Pty pty;
    const struct group* dialout = ::getgrnam("dialout");
    // Without a dialout group the port goes to gid 20, whose name is not known here. The group
    // name is then left empty and only the words before it are checked.
    const gid_t gid = dialout ? dialout->gr_gid : 20;
    const std::string msg = RefusalAsNobody(pty, gid, 0660);
    const std::string group = dialout ? "dialout" : "";
    EXPECT_NE(msg.find("belongs to the " + group), std::string::npos) << msg;
    EXPECT_NE(msg.find("Permission denied"), std::string::npos) << msg;
}

TEST(SerialLine, PortThatLetsNoOneInIsNotBlamedOnItsGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the port to a group and drop rights";
    Pty pty;
    // With mode 000 joining the group would not help, so the message must state the mode and not
    // advise it.
    const std::string msg = RefusalAsNobody(pty, 0, 0000);
    EXPECT_EQ(msg.find("add your user"), std::string::npos) << msg;
    EXPECT_NE(msg.find("let no one in: owner root, group root, mode 000"), std::string::npos)
        << msg;
    EXPECT_NE(msg.find("Permission denied"), std::string::npos) << msg;
}

}  // namespace
}  // namespace orv
