/*
 * Drives the command link with a fake port, a real decoder and a clock moved by hand, so that
 * resends and timeouts need no real waiting. Sending writes a command's bytes to the port and
 * marks it as pending in the decoder; RetryTick goes by that shared state, resending until a reply
 * is recognised or three transmissions have gone unanswered. Opening the port sends the first
 * command, the request for the serial number. The hex dump is checked separately through captured
 * trace lines.
 */
#include "pulse/link/command_link.h"

#include <gtest/gtest.h>

#include <optional>

#include "../fake_comm_port.h"
#include "platform/trace.h"

namespace orv {
namespace {

using testing::FakeCommPort;
using Bytes = std::vector<std::uint8_t>;

// The fields can change between a command and its resend. Every code other than gain and baseline
// gets the rate.
struct Values : ICommandValues {
    int gain = 7, baseline = 0, rate = 2;
    int CommandValue(std::uint8_t code) const override {
        return code == kCmdGain ? gain : code == kCmdBaseline ? baseline : rate;
    }
};

struct Prompts : IPrompts {
    std::vector<std::string> boxes;
    void MessageBox(const std::string& text) override { boxes.push_back(text); }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return {}; }
};

class CommandLinkTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the clock exists before it is installed, and the
    // decoder, port and values before the link that works on them. Keep link below them.
    CommandLinkTest() : scoped(clock), link(decoder, port, values) {
        // Replaces the real wait: time jumps ahead at once, and waited adds up what was asked for.
        link.SetWait([this](unsigned ms) {
            waited += ms;
            clock.Advance(ms);
        });
    }
    FakeClock clock{1000};
    ScopedClock scoped;
    CSensorDecoder decoder;
    FakeCommPort port;
    Values values;
    Prompts prompts;
    CCommandLink link;
    unsigned waited = 0;
};

TEST(DumpHex, LabelHexAndLineEndAreSeparateCalls) {
    TraceCapture trace;
    const Bytes bytes{0x20, 0x34, 0x07};
    DumpHex(bytes.data(), 3, "Send Data:");
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Send Data:", "20 34 07 ", "\n"}));
}

TEST(DumpHex, LongBlocksGoOutInPiecesOf256Characters) {
    TraceCapture trace;
    // Each byte becomes two digits and a space. The first 256 characters hold 85 whole bytes (255
    // characters) and one digit of the next, so a piece may end in the middle of a byte. The null
    // label adds no line.
    const Bytes bytes(100, 0xAB);  // 300 characters
    DumpHex(bytes.data(), 100, nullptr);
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 256u);
    EXPECT_EQ(lines[1].size(), 44u);
    EXPECT_EQ(lines[0].substr(0, 6), "AB AB ");
    EXPECT_EQ(lines[2], "\n");
}

TEST_F(CommandLinkTest, CommandsCarryTheirValueBytes) {
    port.open = true;
    // Only gain, baseline and rate carry a third byte, and a baseline of 0 is still sent.
    const std::pair<std::uint8_t, Bytes> cases[] = {
        {kCmdSerialNo, {0x20, 0x31}}, {kCmdStart, {0x20, 0x32}},       {kCmdStop, {0x20, 0x33}},
        {kCmdGain, {0x20, 0x34, 7}},  {kCmdBaseline, {0x20, 0x35, 0}}, {kCmdRate, {0x20, 0x37, 2}},
    };
    for (const auto& [code, bytes] : cases) {
        link.SendCommand(code);
        EXPECT_EQ(port.sent.back(), bytes) << char(code);
        EXPECT_EQ(decoder.pendingCmd, code);
    }
    // No reply arrives in between, so the count grows with each of the six sends.
    EXPECT_EQ(decoder.cmdCount, 6);
    EXPECT_EQ(link.cmdTick, 1000u);
}

TEST_F(CommandLinkTest, ClosedPortOnlyCountsTheCommand) {
    link.SendCommand(kCmdStart);
    EXPECT_EQ(decoder.cmdCount, 1);
    EXPECT_EQ(decoder.pendingCmd, 0);
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(CommandLinkTest, BaudTextsAtOrBelow1200AreRefused) {
    // 1200 itself is refused, while the next test opens with 1201.
    for (const char* text : {"1200", "0", "abc", "-9600", ""}) {
        // Emptied for each text, so the comparison proves exactly one message per refusal.
        prompts.boxes.clear();
        EXPECT_EQ(link.OpenCommPort(3, text, prompts), 0) << text;
        EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgBadBaud}) << text;
    }
    EXPECT_TRUE(port.opens.empty());
    EXPECT_EQ(link.OpenCommPort(0, "9600", prompts), 0);
    EXPECT_EQ(prompts.boxes.back(), kMsgBadPort);
}

TEST_F(CommandLinkTest, OpenSetsThePortAndAsksForTheSerialNumber500msLater) {
    ASSERT_EQ(link.OpenCommPort(3, "1201", prompts), 1);
    ASSERT_EQ(port.opens.size(), 1u);
    EXPECT_EQ(port.opens[0].commPort, 3);
    EXPECT_EQ(port.opens[0].settings, "1201,n,8,1");
    EXPECT_EQ(port.opens[0].inBufferSize, 2048);
    EXPECT_EQ(port.opens[0].outBufferSize, 512);
    EXPECT_TRUE(port.opens[0].dtrEnable && port.opens[0].rtsEnable);
    EXPECT_EQ(waited, 500u);
    EXPECT_EQ(port.sent, (std::vector<Bytes>{Bytes{0x20, 0x31}}));
    // The clock starts at 1000 and the wait adds 500, so the command is stamped after the wait,
    // not when the port opens.
    EXPECT_EQ(link.cmdTick, 1500u);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(CommandLinkTest, FailedOpenKeepsTheReasonAndSendsNothing) {
    port.failOpenErrno = EBUSY;
    EXPECT_EQ(link.OpenCommPort(3, "9600", prompts), 0);
    EXPECT_FALSE(link.openError().ok());
    EXPECT_EQ(link.openError().error(), EBUSY);
    EXPECT_EQ(waited, 0u);
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(CommandLinkTest, UnansweredCommandGoesOutThreeTimesThenNoDevice) {
    link.OpenCommPort(3, "9600", prompts);
    std::vector<CCommandLink::TickAction> actions;
    for (int tick = 0; tick < 30; ++tick) {
        clock.Advance(50);
        // With a send at 0 ms, index 7 is 400 ms, not yet more than the limit, and index 8 is 450
        // ms, the first resend. Index 17 brings the third transmission; the tick after it reports
        // NoDevice without another 400 ms wait.
        actions.push_back(link.RetryTick(clock.Now()));
    }
    EXPECT_EQ(port.sent.size(), 3u);
    EXPECT_EQ(decoder.cmdCount, 3);
    // Giving up leaves the command pending.
    EXPECT_EQ(decoder.pendingCmd, kCmdSerialNo);
    // Resent at the first ticks more than 400 ms after each transmission (450 ms apart).
    EXPECT_EQ(actions[8], CCommandLink::TickAction::Resent);
    EXPECT_EQ(actions[17], CCommandLink::TickAction::Resent);
    EXPECT_EQ(actions[18], CCommandLink::TickAction::NoDevice);
    EXPECT_EQ(actions[29], CCommandLink::TickAction::NoDevice);
}

TEST_F(CommandLinkTest, ARecognisedReplyEndsTheRetries) {
    link.OpenCommPort(3, "9600", prompts);
    const Bytes reply{0x20, 0x31, 0x78, 0x56, 0x34, 0x12};
    decoder.PushBytes(reply.data(), 6);
    EXPECT_EQ(decoder.NextItem().code, '1');
    for (int tick = 0; tick < 30; ++tick) {
        clock.Advance(50);
        EXPECT_EQ(link.RetryTick(clock.Now()), CCommandLink::TickAction::None);
    }
    EXPECT_EQ(port.sent.size(), 1u);
}

TEST_F(CommandLinkTest, RetrySendsTheValueOfTheMomentAndSurvivesTickWrap) {
    // 256 ms reach the wrap and 145 remain, so the clock reads 145 while the elapsed time must
    // still come out as 401, just over the limit.
    clock.Set(0xFFFFFF00u);
    port.open = true;
    link.SendCommand(kCmdGain);
    values.gain = 9;
    clock.Advance(401);  // wraps past 2^32
    EXPECT_EQ(link.RetryTick(clock.Now()), CCommandLink::TickAction::Resent);
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x34, 9}));
}

}  // namespace
}  // namespace orv
