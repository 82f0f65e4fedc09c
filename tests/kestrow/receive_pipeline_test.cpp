#include "kestrow/receive_pipeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/trace.h"
#include "pulse/link/command_link.h"
#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records what the handler does to the dialog.
struct Host : IReceiveHost {
    std::string serial;
    std::vector<int> recorded;
    int running = 0, updates = 0;
    bool filterBox = false, autoStopBox = true;

    void ShowSerialNumber(const std::string& text) override { serial = text; }
    void SetRunning(int r) override {
        running = r;
        ++updates;
    }
    int Running() const override { return running; }
    void UpdateControls() override { ++updates; }
    bool FilterChecked() const override { return filterBox; }
    bool AutoStopChecked() const override { return autoStopBox; }
    void RecordSample(int s) override { recorded.push_back(s); }
    void ShowRobustRate(const WindowRate&) override {}
};

// The wave view: what it shows, and when the analysis' gain steps (each shows an amplitude)
// and quality checks (each freezes the view on its window) come.
struct Wave : IKestrowWave {
    std::pair<float, float> scale{0, 0};
    std::vector<int> shown;
    int batches = 0;
    std::vector<size_t> shownAtStep;  // samples shown when each gain step came
    std::vector<int> checkedWindows;  // samples of each quality check's window

    void SetFrozen(int) override {}
    void SetSamples(const WaveSample*, int n) override { checkedWindows.push_back(n); }
    void SetPulseRate(int) override {}
    void SetAmplitude(int) override { shownAtStep.push_back(shown.size()); }
    void AddSamples(const WaveSample* v, int n) override {
        shown.insert(shown.end(), v, v + n);
        ++batches;
    }
    void SetScale(float x, float y) override { scale = {x, y}; }
};

struct Sender : ICommandSender {
    std::vector<std::uint8_t> commands;
    void SendCommand(std::uint8_t code) override { commands.push_back(code); }
};

class PipelineTest : public ::testing::Test {
  protected:
    void Feed(const Bytes& b) { pipe.ReceiveBytes(b.data(), static_cast<int>(b.size())); }
    // 16-bit samples, low byte first.
    static Bytes Wide(std::initializer_list<int> samples) {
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
            b.push_back(
                static_cast<std::uint8_t>(p < 8 ? 50 + 100 * p / 8 : 150 - 100 * (p - 8) / 152));
        }
        return b;
    }
    void Start(int is16Bit = 0) {
        decoder.is16Bit = is16Bit;
        decoder.pendingCmd = kCmdStart;
        Feed({0x20, 0x32});
    }
    const SampleRing& Ring() const { return pipe.sampleRing(); }
    int Steps() const { return static_cast<int>(wave.shownAtStep.size()); }

    CSensorDecoder decoder;
    Host host;
    Wave wave;
    Sender sender;
    test::FakeControls controls;
    test::FakeHint hint;
    CPulseAnalysis analysis{{wave, sender, controls, hint}, ""};
    CReceivePipeline pipe{{decoder, analysis, wave, sender, host}};
};

TEST_F(PipelineTest, SerialNumberRepliesShowTheNumberAndSetTheScale) {
    struct Case {
        Bytes reply;
        const char* shown;
        float yScale;
    } cases[] = {{{0x20, 0x31, 0x78, 0x56, 0x34, 0x12}, "12345678", 1.0f},
                 {{0x20, 0x31, 0x00, 0x00, 0x00, 0x20}, "20000000", 0.5f}};
    for (const auto& c : cases) {
        decoder.pendingCmd = kCmdSerialNo;
        Feed(c.reply);
        EXPECT_EQ(host.serial, c.shown);
        EXPECT_EQ(wave.scale, std::make_pair(1.0f, c.yScale));
    }
}

TEST_F(PipelineTest, StartAndStopRepliesFollowTheSensor) {
    decoder.pendingCmd = kCmdStart;
    Feed({0x20, 0x32, 10, 20, 30});
    EXPECT_EQ(host.running, 1);
    EXPECT_EQ(Ring().Count(), 3);
    decoder.pendingCmd = kCmdStop;
    Feed({0x20, 0x33});
    EXPECT_EQ(host.running, 0);
    EXPECT_EQ(Ring().Count(), 3) << "stop keeps the samples";
    EXPECT_EQ(wave.shown, (std::vector<int>{10, 20, 30}));
}

TEST_F(PipelineTest, SamplesReachTheViewInBatchesAndBeforeTheGainStep) {
    decoder.pendingCmd = kCmdStart;
    Feed({0x20, 0x32});
    Feed(Bytes(1000, 100));
    EXPECT_EQ(wave.shown.size(), 1000u);
    EXPECT_EQ(wave.shownAtStep, (std::vector<size_t>{430, 860}))
        << "the view is current at each step";
    EXPECT_LE(wave.batches, 6)
        << "one receive event hands its samples over a few at a time, not one by one";
    // Samples before a reply reach the view before the reply acts.
    decoder.pendingCmd = kCmdSerialNo;
    Feed({7, 8, 0x20, 0x31, 0x78, 0x56, 0x34, 0x12, 9});
    EXPECT_EQ(wave.shown.size(), 1003u);
    EXPECT_EQ(wave.batches, 7);
}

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
        wave.shown.clear();
        pipe.ResetSpikeFilter();
        const int stored = Ring().Count();
        decoder.is16Bit = 1;
        Feed(Wide(c.in));
        EXPECT_EQ(wave.shown, c.shown);
        EXPECT_EQ(Ring().Count() - stored, static_cast<int>(c.shown.size()));
        EXPECT_EQ(trace.Lines(), c.traces);
    }
}

TEST_F(PipelineTest, SixteenBitRecordingKeepsWhatTheSpikeFilterDrops) {
    Start(1);
    Feed(Wide({12, 300, 7}));
    EXPECT_EQ(host.recorded, (std::vector<int>{12, 300, 7}));
    EXPECT_EQ(wave.shown, (std::vector<int>{}));
}

TEST_F(PipelineTest, FilterRunsFirstOnlyWhileItsBoxIsChecked) {
    pipe.SetWaveFilter([](int s) { return s + 0x10001; });  // low 16 bits kept: s + 1
    Feed({5});
    host.filterBox = true;
    Feed({5});
    pipe.SetWaveFilter(nullptr);
    Feed({5});
    EXPECT_EQ(wave.shown, (std::vector<int>{5, 6, 5}));
    EXPECT_EQ(host.recorded, (std::vector<int>{5, 6, 5}));
}

TEST_F(PipelineTest, GainStepAt430AndFirstQualityCheckAt1720) {
    Start();
    Feed(Bytes(429, 100));
    EXPECT_EQ(Steps(), 0);
    Feed({100});
    EXPECT_EQ(Steps(), 1);
    Feed(Bytes(1289, 100));
    EXPECT_EQ(Steps(), 3);
    EXPECT_TRUE(wave.checkedWindows.empty());
    Feed({100});
    EXPECT_EQ(Steps(), 4);
    EXPECT_EQ(wave.checkedWindows, std::vector<int>{1720});
    // A failed check empties the window: the next comes four marks later.
    EXPECT_EQ(Ring().windowStart, Ring().write);
    Feed(Bytes(1720, 100));
    EXPECT_EQ(wave.checkedWindows, (std::vector<int>{1720, 1720}));
    EXPECT_TRUE(sender.commands.empty());
}

TEST_F(PipelineTest, AcceptedWindowStopsSamplingButKeepsRecording) {
    Start();
    Feed(GoodWave(1720));
    EXPECT_EQ(sender.commands, std::vector<std::uint8_t>{kCmdStop});
    EXPECT_EQ(host.running, 0);
    Feed({1, 2});
    EXPECT_EQ(host.recorded.size(), 1722u);
    EXPECT_EQ(wave.checkedWindows.size(), 1u);
}

TEST_F(PipelineTest, OutOfRangeGainRestartsTheWindow) {
    controls.autoAdjust = true;  // a flat wave is too small at every step
    Start();
    Feed(Bytes(3000, 100));
    EXPECT_EQ(Steps(), 6);
    EXPECT_TRUE(wave.checkedWindows.empty());
}

TEST_F(PipelineTest, NoCheckWithoutAutoStopOrWhileStopped) {
    host.autoStopBox = false;
    Start();
    Feed(Bytes(1720, 100));
    host.autoStopBox = true;
    host.running = 0;
    Feed(Bytes(1720, 100));
    EXPECT_TRUE(wave.checkedWindows.empty());
    EXPECT_EQ(Steps(), 8);
}

TEST_F(PipelineTest, GainReplyResetsTheRingSoTheNextStepComes430Later) {
    Feed(Bytes(300, 100));
    decoder.pendingCmd = kCmdGain;
    Feed({0x20, 0x34});
    EXPECT_EQ(Ring().Count(), 0);
    Feed(Bytes(429, 100));
    EXPECT_EQ(Steps(), 0);
    Feed({100});
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PipelineTest, ReceivesMoreThanTheRingHoldsWithoutLosingBytes) {
    Bytes big(5000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 200);
    Feed(big);
    ASSERT_EQ(wave.shown.size(), big.size());
    for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(wave.shown[i], big[i]);
}

TEST_F(PipelineTest, SplitSerialReplyIsHandledWhenComplete) {
    decoder.pendingCmd = kCmdSerialNo;
    Feed({0x20, 0x31, 0x78});
    EXPECT_EQ(host.serial, "");
    Feed({0x56, 0x34, 0x12, 9});
    EXPECT_EQ(host.serial, "12345678");
    EXPECT_EQ(wave.shown, std::vector<int>{9});
}

}  // namespace
}  // namespace orv
