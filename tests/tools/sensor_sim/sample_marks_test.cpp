// Marked samples for the byte-to-screen delay probe: when they fall, what they change in a pulse
// sample and in a receiver frame, and the command line that asks for them.
#include "tools/sensor_sim/sample_marks.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/sensor_sim/receiver.h"
#include "tools/sensor_sim/sim_options.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// At 300 ms a mark, the simulated minute holds about 200 of them, and 150 is a loose floor. The
// gap bounds are 300 ms less and plus a quarter, 225 to 375 ms. The first mark must wait as well,
// so none falls right at the start.
TEST(SampleMarks, FallAboutAnIntervalApartAtRandomPhases) {
    CSampleMarks marks(300, 7);
    constexpr std::int64_t kSampleNs = 5000000;  // 200 samples/s
    std::vector<std::int64_t> at;
    for (std::int64_t t = 0; t < 60000000000; t += kSampleNs)
        if (marks.Due(t)) at.push_back(t);
    ASSERT_GE(at.size(), 150u);
    EXPECT_GE(at.front(), 225000000);
    std::set<std::int64_t> gaps;
    for (size_t i = 1; i < at.size(); ++i) {
        const std::int64_t gap = at[i] - at[i - 1];
        EXPECT_GE(gap, 225000000);
        // Due is asked once per sample, so a mark can be noticed up to one sample (5 ms) after its
        // moment; the upper bound allows for that.
        EXPECT_LE(gap, 375000000 + kSampleNs);
        // A constant gap would leave a single remainder here. Several different remainders show
        // that the marks drift against such a timer instead of locking to one phase of it.
        gaps.insert(gap % 33000000);  // against a 33 ms timer
    }
    EXPECT_GE(gaps.size(), 5u);
}

TEST(SampleMarks, PulseSampleTakesTheTopOfItsWidth) {
    // Only the sample at the end of the buffer may change; the reply bytes before it must come
    // through as they were.
    Bytes narrow = {0x20, '2', 0x80};  // a reply, then the sample
    MarkPulseSample(narrow, false);
    EXPECT_EQ(narrow, (Bytes{0x20, '2', 0xFF}));
    Bytes wide = {0x34, 0x00};
    MarkPulseSample(wide, true);
    EXPECT_EQ(wide, (Bytes{0xFF, 0x01}));  // 511, low byte first
}

TEST(SampleMarks, MarkedFrameStaysIntactWithItsLastSampleAtTheTop) {
    struct Case {
        const char* name;
        Bytes samples;
        Bytes noise;  // bytes the receiver sent before the frame
    };
    const Case cases[] = {
        {"one sample", {0x40}, {}},
        {"four samples after noise", {1, 2, 3, 4}, {0x11, 0x22, 0x33}},
        {"a sample already at the top", {0x80, 0xFF}, {}},
    };
    const SensorConfig sensor{0x2B, 60, 5, 20, 4, -1};
    for (const Case& c : cases) {
        // The expected frame is built afresh from the same inputs with 0xFF as its last sample, so
        // the comparison also covers the checksum, which has to be brought up to date after the
        // sample is changed.
        const Bytes frame =
            BuildSensorFrame(sensor, 9, c.samples.data(), static_cast<int>(c.samples.size()));
        Bytes out = c.noise;
        out.insert(out.end(), frame.begin(), frame.end());
        ASSERT_TRUE(MarkFrameSample(out, c.noise.size())) << c.name;
        Bytes marked = c.samples;
        marked.back() = 0xFF;
        const Bytes expected =
            BuildSensorFrame(sensor, 9, marked.data(), static_cast<int>(marked.size()));
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(c.noise.size()), out.end()),
                  expected)
            << c.name;
        // Noise and frame go through the real assembler, which has to skip the noise and deliver
        // exactly one frame.
        ByteRing ring(256);
        for (std::uint8_t b : out) ring.Append(b);
        int assembled = 0;
        AssembleFrames(ring, [&](const std::uint8_t*, int) { ++assembled; });
        EXPECT_EQ(assembled, 1) << c.name;
    }
    // A frame without samples has nothing to mark: the call reports false and must leave each byte
    // untouched.
    const Bytes empty = BuildSensorFrame(sensor, 1, nullptr, 0);
    Bytes out = empty;
    EXPECT_FALSE(MarkFrameSample(out, 0));
    EXPECT_EQ(out, empty);
}

TEST(SampleMarks, CommandLineNamesTheLog) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"wireless", "--marks", "marks.txt"}, o, error)) << error;
    EXPECT_EQ(o.marksLog, "marks.txt");
    SimOptions none;
    EXPECT_FALSE(ParseSimOptions({"pulse", "--marks"}, none, error));
}

}  // namespace
}  // namespace orv
