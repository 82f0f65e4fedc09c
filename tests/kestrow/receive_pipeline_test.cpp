/*
 * Drives the receive pipeline with hand-made byte streams and checks what comes out at its far
 * end. Bytes go through a real decoder, pipeline and pulse analysis; only the output, the command
 * sender and the dialog's controls and hint are fakes that note what reaches them. Samples and
 * replies share one stream, so a test sets the decoder's pending command before it feeds a reply.
 * Much of the checking is about order and counts: gain steps fall every 430 samples, and a quality
 * check needs a window of 1720, which is four steps.
 */
#include "kestrow/receive_pipeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/trace.h"
#include "pulse/link/command_link.h"
#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the pipeline hands on, and what the analysis shows: the wave view, and when the
// analysis' gain steps (each shows an amplitude) and quality checks (each freezes the view on
// its window) come.
struct Output : IReceiveOutput, IPulseView {
    std::string serial;
    bool wide = false;
    std::vector<int> recorded;
    std::vector<HrvText> hrv;
    std::vector<bool> running;  // every change of sampling, in order
    int rejected = 0;
    std::vector<int> shown;
    int batches = 0;
    std::vector<size_t> shownAtStep;  // samples shown when each gain step came
    std::vector<int> checkedWindows;  // samples of each quality check's window

    // IReceiveOutput
    void OnSamples(const WaveSample* v, int n) override {
        // Appends rather than replaces, so shown is the whole stream across calls, while batches
        // counts the calls themselves.
        shown.insert(shown.end(), v, v + n);
        ++batches;
    }
    void OnRecordSample(int s) override { recorded.push_back(s); }
    void OnSerialNumber(const std::string& text, bool w) override {
        serial = text;
        wide = w;
    }
    void OnRunning(bool r) override { running.push_back(r); }
    void OnWindowRejected() override { ++rejected; }
    void OnRobustRate(const WindowRate&) override {}
    void OnHrv(const HrvText& text) override { hrv.push_back(text); }
    // IPulseView
    void SetFrozen(bool) override {}
    // One entry per check, so the vector's size is the number of checks and its values are their
    // window lengths.
    void SetSamples(const WaveSample*, int n) override { checkedWindows.push_back(n); }
    void SetPulseRate(int) override {}
    void SetAmplitude(int) override { shownAtStep.push_back(shown.size()); }
};

// Shared by the pipeline and the analysis, so commands holds what either one sends. It only notes
// the code and leaves the decoder alone: no reply follows a command unless the test sets
// pendingCmd and feeds one.
struct Sender : ICommandSender {
    std::vector<std::uint8_t> commands;
    void SendCommand(std::uint8_t code) override { commands.push_back(code); }
};

class PipelineTest : public ::testing::Test {
  protected:
    void Feed(const Bytes& b) { pipe.ReceiveBytes(b.data(), static_cast<int>(b.size())); }
    // 16-bit samples, low byte first.
    static Bytes Wide(std::initializer_list<int> samples) {
        // Samples must lie in 0 to 65535. 300 is 0x012C and goes out as 0x2C, 0x01.
        Bytes b;
        for (int s : samples) {
            b.push_back(static_cast<std::uint8_t>(s & 0xFF));
            b.push_back(static_cast<std::uint8_t>(s >> 8));
        }
        return b;
    }
    // An 8-bit pulse wave the quality check accepts: a rise from 50 to 150 over 8 samples and
    // a slow fall, 160 samples a beat.
    static Bytes GoodWave(int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) {
            const int p = i % 160;
            // Multiplying before dividing keeps the integer steps fine: p = 4 gives 50 + 400 / 8 =
            // 100, and p = 159 gives 150 - 15100 / 152 = 51, one above the 50 that opens the next
            // beat.
            b.push_back(
                static_cast<std::uint8_t>(p < 8 ? 50 + 100 * p / 8 : 150 - 100 * (p - 8) / 152));
        }
        return b;
    }
    // Quality checks are on from the start in every test; a test that wants none has to switch
    // them off itself.
    PipelineTest() { pipe.UseAutoStop(true); }
    void Start(bool is16Bit = false) {
        decoder.is16Bit = is16Bit;
        decoder.pendingCmd = kCmdStart;
        Feed({0x20, 0x32});
    }
    const SampleRing& Ring() const { return pipe.sampleRing(); }
    int Steps() const { return static_cast<int>(out.shownAtStep.size()); }

    // Members are built in declaration order, so the decoder and the fakes have to stay above the
    // analysis, and the analysis above the pipeline that is given it.
    CSensorDecoder decoder;
    Output out;
    Sender sender;
    test::FakeControls controls;
    test::FakeHint hint;
    CPulseAnalysis analysis{{out, sender, controls, hint}, ""};
    CReceivePipeline pipe{{decoder, analysis, sender, out}};
};

// The four bytes after 0x20, 0x31 are the number with its low byte first: 78 56 34 12 reads as
// 12345678.
TEST_F(PipelineTest, SerialNumberRepliesHandOnTheNumberAndTheSampleWidth) {
    struct Case {
        Bytes reply;
        const char* shown;
        bool wide;
    } cases[] = {{{0x20, 0x31, 0x78, 0x56, 0x34, 0x12}, "12345678", false},
                 {{0x20, 0x31, 0x00, 0x00, 0x00, 0x20}, "20000000", true}};
    for (const auto& c : cases) {
        decoder.pendingCmd = kCmdSerialNo;
        Feed(c.reply);
        EXPECT_EQ(out.serial, c.shown);
        EXPECT_EQ(out.wide, c.wide);
    }
}

TEST_F(PipelineTest, StartAndStopRepliesFollowTheSensor) {
    decoder.pendingCmd = kCmdStart;
    // The three bytes behind the reply arrive in the same call and already count as samples of the
    // run.
    Feed({0x20, 0x32, 10, 20, 30});
    EXPECT_TRUE(pipe.Running());
    EXPECT_EQ(Ring().Count(), 3);
    decoder.pendingCmd = kCmdStop;
    Feed({0x20, 0x33});
    EXPECT_FALSE(pipe.Running());
    EXPECT_EQ(out.running, (std::vector<bool>{true, false}));
    EXPECT_EQ(Ring().Count(), 3) << "stop keeps the samples";
    EXPECT_EQ(out.shown, (std::vector<int>{10, 20, 30}));
}

TEST_F(PipelineTest, SamplesReachTheViewInBatchesAndBeforeTheGainStep) {
    decoder.pendingCmd = kCmdStart;
    Feed({0x20, 0x32});
    Feed(Bytes(1000, 100));
    EXPECT_EQ(out.shown.size(), 1000u);
    EXPECT_EQ(out.shownAtStep, (std::vector<size_t>{430, 860}))
        << "the view is current at each step";
    EXPECT_LE(out.batches, 6)
        << "one receive event hands its samples over a few at a time, not one by one";
    // Samples before a reply reach the view before the reply acts.
    decoder.pendingCmd = kCmdSerialNo;
    // Two samples, a six-byte serial number reply and one more sample: only 7, 8 and 9 are shown,
    // which makes 1003.
    Feed({7, 8, 0x20, 0x31, 0x78, 0x56, 0x34, 0x12, 9});
    EXPECT_EQ(out.shown.size(), 1003u);
    EXPECT_EQ(out.batches, 7);
}

// A lone sample far from both neighbours is dropped and traced; a jump of 25, or a high value
// lasting two samples, passes. In the first case four samples go in, 200 is dropped and the last
// two are still held, leaving one shown.
TEST_F(PipelineTest, SpikeFilterTable) {
    struct Case {
        std::initializer_list<int> in;
        std::vector<int> shown;  // shown two samples late
        std::vector<std::string> traces;
    } cases[] = {
        {{100, 200, 100, 100}, {100}, {"Abnormal point: 200**************************\n"}},
        {{100, 125, 100, 100}, {100, 125}, {}},
        {{100, 200, 200, 100, 100}, {100, 200, 200}, {}},
        {{100, 50, 100, 100}, {100}, {"Abnormal point: 50**************************\n"}},
        {{100, 101, 102}, {100}, {}},
    };
    for (const auto& c : cases) {
        TraceCapture trace;
        out.shown.clear();
        // Without this the two samples held back from the previous case would come out in this
        // one.
        pipe.ResetSpikeFilter();
        // The ring serves all cases of the table, so its growth is compared, not its total. Growth
        // equal to the shown count means dropped samples are not stored either.
        const int stored = Ring().Count();
        decoder.is16Bit = true;
        Feed(Wide(c.in));
        EXPECT_EQ(out.shown, c.shown);
        EXPECT_EQ(Ring().Count() - stored, static_cast<int>(c.shown.size()));
        EXPECT_EQ(trace.Lines(), c.traces);
    }
}

TEST_F(PipelineTest, SixteenBitRecordingKeepsWhatTheSpikeFilterDrops) {
    Start(true);
    // 300 is dropped as a spike while 12 and 7 are still held, so nothing is shown yet; recording
    // takes place ahead of the spike filter and has all three.
    Feed(Wide({12, 300, 7}));
    EXPECT_EQ(out.recorded, (std::vector<int>{12, 300, 7}));
    EXPECT_EQ(out.shown, (std::vector<int>{}));
}

TEST_F(PipelineTest, FilterRunsFirstOnlyWhileWantedAndBound) {
    // 5 + 0x10001 is 0x10006, whose low 16 bits are 6. The recording gets the filtered value too.
    pipe.SetWaveFilter([](int s) { return s + 0x10001; });  // low 16 bits kept: s + 1
    Feed({5});
    pipe.UseFilter(true);
    Feed({5});
    pipe.SetWaveFilter(nullptr);
    Feed({5});
    EXPECT_EQ(out.shown, (std::vector<int>{5, 6, 5}));
    EXPECT_EQ(out.recorded, (std::vector<int>{5, 6, 5}));
}

TEST_F(PipelineTest, GainStepAt430AndFirstQualityCheckAt1720) {
    Start();
    Feed(Bytes(429, 100));
    EXPECT_EQ(Steps(), 0);
    Feed({100});
    EXPECT_EQ(Steps(), 1);
    // 429 + 1 + 1289 is 1719, one short of the fourth step and of the first check.
    Feed(Bytes(1289, 100));
    EXPECT_EQ(Steps(), 3);
    EXPECT_TRUE(out.checkedWindows.empty());
    Feed({100});
    EXPECT_EQ(Steps(), 4);
    EXPECT_EQ(out.checkedWindows, std::vector<int>{1720});
    EXPECT_EQ(out.rejected, 1);
    // A failed check empties the window: the next comes four marks later.
    EXPECT_EQ(Ring().windowStart, Ring().write);
    Feed(Bytes(1720, 100));
    EXPECT_EQ(out.checkedWindows, (std::vector<int>{1720, 1720}));
    EXPECT_TRUE(sender.commands.empty());
}

TEST_F(PipelineTest, AcceptedWindowStopsSamplingButKeepsRecording) {
    Start();
    // 1720 samples are 10.75 beats of the wave. Sampling counts as stopped as soon as the command
    // is sent, before any reply; bytes that still arrive are recorded but bring no second check.
    Feed(GoodWave(1720));
    EXPECT_EQ(sender.commands, std::vector<std::uint8_t>{kCmdStop});
    EXPECT_FALSE(pipe.Running());
    EXPECT_EQ(out.running, (std::vector<bool>{true, false}));
    Feed({1, 2});
    EXPECT_EQ(out.recorded.size(), 1722u);
    EXPECT_EQ(out.checkedWindows.size(), 1u);
}

TEST_F(PipelineTest, OutOfRangeGainRestartsTheWindow) {
    controls.autoAdjust = true;  // a flat wave is too small at every step
    Start();
    // 3000 samples pass six marks, the last at 2580. Each step restarts the window, so it never
    // grows to the 1720 a check needs.
    Feed(Bytes(3000, 100));
    EXPECT_EQ(Steps(), 6);
    EXPECT_TRUE(out.checkedWindows.empty());
}

TEST_F(PipelineTest, NoCheckWithoutAutoStopOrWhileStopped) {
    pipe.UseAutoStop(false);
    Start();
    Feed(Bytes(1720, 100));
    pipe.UseAutoStop(true);
    pipe.SetRunning(false);
    Feed(Bytes(1720, 100));
    EXPECT_TRUE(out.checkedWindows.empty());
    // Four steps in each half: gain steps go on without automatic stop and while sampling is
    // stopped; only the check depends on them.
    EXPECT_EQ(Steps(), 8);
}

TEST_F(PipelineTest, GainReplyResetsTheRingSoTheNextStepComes430Later) {
    Feed(Bytes(300, 100));
    decoder.pendingCmd = kCmdGain;
    Feed({0x20, 0x34});
    EXPECT_EQ(Ring().Count(), 0);
    // Had the 300 samples before the reply still counted, a step would have come after 130 of
    // these.
    Feed(Bytes(429, 100));
    EXPECT_EQ(Steps(), 0);
    Feed({100});
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PipelineTest, ReceivesMoreThanTheRingHoldsWithoutLosingBytes) {
    Bytes big(5000);
    // The values run through 0x20, the first byte of a reply, 25 times; with no command pending it
    // has to come out as a plain sample.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 200);
    Feed(big);
    ASSERT_EQ(out.shown.size(), big.size());
    for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(out.shown[i], big[i]);
}

TEST_F(PipelineTest, SplitSerialReplyIsHandledWhenComplete) {
    decoder.pendingCmd = kCmdSerialNo;
    // The decoder keeps the half reply between calls, and none of its bytes may leak out as
    // samples; the 9 behind its end is the first one shown.
    Feed({0x20, 0x31, 0x78});
    EXPECT_EQ(out.serial, "");
    Feed({0x56, 0x34, 0x12, 9});
    EXPECT_EQ(out.serial, "12345678");
    EXPECT_EQ(out.shown, std::vector<int>{9});
}

}  // namespace
}  // namespace orv
