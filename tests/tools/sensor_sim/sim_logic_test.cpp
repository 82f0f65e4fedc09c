// The simulator's protocol logic without a terminal: command parsing and answers, the wave and
// its gain, receiver frames and their schedule, the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/sensor_sim/pulse_sensor.h"
#include "tools/sensor_sim/receiver.h"
#include "tools/sensor_sim/sim_options.h"
#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A command is a 0x20 followed by a code, and codes '4', '5' and '7' take one more byte as their
// value. Feed yields a command on the byte that completes it and nothing before that; codes
// without a value report 0. A repeated 0x20 still counts as the prefix, so 20 20 32 gives '2',
// while a byte in the value position is taken as it is, even when it is 0x20.
TEST(PulseCommandParser, CutsCommandsOutOfAnyByteStream) {
    struct Case {
        const char* name;
        Bytes in;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> want;
    };
    const Case cases[] = {
        {"serial number", {0x20, 0x31}, {{'1', 0}}},
        {"gain with its value", {0x20, 0x34, 0x07}, {{'4', 7}}},
        {"a value byte that is a space", {0x20, 0x35, 0x20, 0x20, 0x33}, {{'5', 0x20}, {'3', 0}}},
        {"noise before a command", {0x00, 0x31, 0x20, 0x20, 0x32}, {{'2', 0}}},
        {"reply code 6 asks for nothing", {0x20, 0x36, 0x20, 0x37, 0x01}, {{'7', 1}}},
        {"unknown code", {0x20, 0x39, 0x31}, {}},
    };
    for (const Case& c : cases) {
        CPulseCommandParser parser;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> got;
        for (std::uint8_t b : c.in) {
            if (auto cmd = parser.Feed(b)) got.emplace_back(cmd->code, cmd->value);
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// The steps run on one sensor, so their effects add up and are checked together after the loop. A
// reply repeats the prefix and the code but not the value byte; only '1' adds data, the four
// serial bytes.
TEST(PulseSensorSim, AnswersEveryCommandAndFollowsIt) {
    PulseSensorSettings settings;
    settings.serial = {0x01, 0x02, 0x03, 0x04};
    CPulseSensorSim sensor(settings);
    struct Step {
        Bytes cmd, reply;
    };
    const Step steps[] = {{{0x20, 0x31}, {0x20, 0x31, 0x01, 0x02, 0x03, 0x04}},
                          {{0x20, 0x32}, {0x20, 0x32}},
                          {{0x20, 0x34, 0x09}, {0x20, 0x34}},
                          {{0x20, 0x35, 0xFE}, {0x20, 0x35}},
                          {{0x20, 0x37, 0x03}, {0x20, 0x37}}};
    for (const Step& s : steps) {
        Bytes out;
        sensor.Receive(s.cmd.data(), s.cmd.size(), out);
        EXPECT_EQ(out, s.reply) << int(s.cmd[1]);
    }
    EXPECT_TRUE(sensor.Sampling());
    EXPECT_EQ(sensor.Gain(), 9);
    // The value byte is read as signed: 0xFE is 254 unsigned and -2 as a baseline.
    EXPECT_EQ(sensor.Baseline(), -2);
    EXPECT_EQ(sensor.RateHz(), 500);
    Bytes out;
    // Rate code 9 is not a known rate: it is still answered, but the rate stays at the 500 set by
    // code 3. The stop command in the same buffer must be handled too.
    const Bytes badRateThenStop = {0x20, 0x37, 0x09, 0x20, 0x33};
    sensor.Receive(badRateThenStop.data(), badRateThenStop.size(), out);
    EXPECT_EQ(out, (Bytes{0x20, 0x37, 0x20, 0x33}));
    EXPECT_EQ(sensor.RateHz(), 500);
    EXPECT_FALSE(sensor.Sampling());
}

// 0x1F and 0x20 sit on either side of the limit: from 0x20 up a sample is two bytes, low byte
// first, and below it one byte. A two-byte sample goes no higher than 511, so its high byte is 0
// or 1.
TEST(PulseSensorSim, SampleWidthFollowsTheFourthSerialByte) {
    for (const std::uint8_t s3 : {0x1F, 0x20}) {
        PulseSensorSettings settings;
        settings.serial[3] = s3;
        settings.wave.spikesPerMinute = 0;
        CPulseSensorSim sensor(settings);
        for (int i = 0; i < 400; ++i) {
            // A new buffer for each sample lets the size check speak for that sample alone.
            Bytes out;
            const int v = sensor.EmitSample(out);
            if (s3 >= 0x20) {
                ASSERT_EQ(out.size(), 2u);
                EXPECT_LE(out[1], 1);
                EXPECT_EQ(out[0] + 256 * out[1], v);
            } else {
                ASSERT_EQ(out, Bytes{static_cast<std::uint8_t>(v)});
            }
        }
    }
}

// Blank lines and lines that are not numbers are dropped, which leaves 12, 300 and 7. The default
// serial gives one-byte samples, so 300 becomes 255, and the fourth call wraps round to 12.
TEST(PulseSensorSim, ReplayLoopsOverTheRecordAndClipsToTheWidth) {
    CSampleReplay replay;
    replay.LoadText("12 \r\n300 \r\n\r\nnot a sample\r\n7 \r\n");
    CPulseSensorSim sensor(PulseSensorSettings{}, &replay);
    std::vector<int> got;
    Bytes out;
    for (int i = 0; i < 4; ++i) got.push_back(sensor.EmitSample(out));
    EXPECT_EQ(got, (std::vector<int>{12, 255, 7, 12}));
    EXPECT_FALSE(CSampleReplay().Load("/nonexistent/record.txt"));
}

struct Span {
    // The starting values lie outside the range of any sample, so the first one sets both ends.
    // Before that Amp() is negative, so a Span needs at least one sample.
    int min = 1 << 20, max = -1;
    int Amp() const { return max - min; }
};

// The default 430 samples are 2.15 s at 200 samples/s, more than two beats at 72 per minute, so a
// whole pulse falls inside whatever the phase. The wave is taken by reference and runs on from one
// call to the next.
Span Measure(CPulseWave& wave, int gain, bool wide, int count = 430) {
    Span s;
    for (int i = 0; i < count; ++i) {
        const int v = wave.Next(200, gain, 0, wide);
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    return s;
}

TEST(PulseWave, AmplitudeGrowsWithGainAndClipsAtTheRails) {
    WaveSettings quiet;
    // With noise and spikes off the extremes come from the pulse alone, so each gain step can be
    // required to beat the one before it.
    quiet.noise = 0;
    quiet.spikesPerMinute = 0;
    CPulseWave wave(quiet);
    int previous = 0;
    for (int gain = 0; gain <= 8; ++gain) {
        const int amp = Measure(wave, gain, false).Amp();
        EXPECT_GT(amp, previous) << gain;
        previous = amp;
    }
    // At the reference gain the amplitude setting is the peak-to-peak size of the 8-bit stream.
    // The wide stream shows the same pulse at twice that size; the tolerances leave room for
    // rounding.
    EXPECT_NEAR(Measure(wave, kReferenceGain, false).Amp(), quiet.amplitude, 2);
    EXPECT_NEAR(Measure(wave, kReferenceGain, true).Amp(), 2 * quiet.amplitude, 3);
    const Span clipped = Measure(wave, 30, true);
    EXPECT_EQ(clipped.min, 0);
    EXPECT_EQ(clipped.max, 511);
}

TEST(PulseWave, SixteenBitStreamCarriesSingleSampleSpikes) {
    WaveSettings spiky;
    spiky.noise = 0;
    spiky.spikesPerMinute = 600;
    CPulseWave wave(spiky);
    std::vector<int> v;
    // 2000 samples at 200 per second are 10 s, and 600 spikes a minute are 10 a second, hence
    // about 100.
    for (int i = 0; i < 2000; ++i) v.push_back(wave.Next(200, 3, 0, true));
    int spikes = 0;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const int d1 = v[i + 1] - v[i], d2 = v[i - 1] - v[i];
        // A spike differs from both neighbours by more than 25 in the same direction. On a plain
        // slope the two differences have opposite signs, so a steep rise of the pulse is not
        // counted.
        spikes += (d1 > 25 && d2 > 25) || (d1 < -25 && d2 < -25);
    }
    EXPECT_GT(spikes, 50);  // about 100 expected at 600 per minute
    EXPECT_LT(spikes, 200);
}

// The pulse demo's gain step for one 430-sample block: 0 when the wave is in range.
int GainStep(const Span& s, int gain, bool wide) {
    const int amp = s.Amp();
    if (wide) {
        // In range means clear of both rails, a floor no higher than 256 and a swing of at least
        // 200. A span of 100 to 350 passes with a swing of 250.
        if (s.max <= 494 && s.min >= 16 && s.min <= 256 && amp >= 200) return 0;
        // Clear of the rails but too small, or floating too high: the smaller the swing, the
        // bigger the step. A span of 120 to 200 swings by 80 and asks for 3.
        if (s.max <= 494 && s.min >= 16) return amp > 130 ? 1 : amp > 90 ? 2 : amp > 60 ? 3 : 4;
        // Too high at the top, with the floor either near the bottom rail or above 400, calls for
        // two steps down. With a floor in between, one step is enough.
        if (s.max > 494 && (s.min < 16 || s.min > 400)) return -2;
        // What is left touches one end only. A span of 5 to 80 is a small wave lying at the
        // bottom, so the gain goes up by 2; the rest goes down by 1.
        return s.min < 16 && s.max < 100 ? 2 : -1;
    }
    if (s.max > 247 || s.min < 8) return gain <= 4 ? -1 : -2;
    // From gain 10 on, a swing of 60 is accepted. The caller clamps the gain at 10, so asking for
    // more there would never settle.
    if ((s.min <= 128 && amp >= 100) || (gain >= 10 && amp >= 60)) return 0;
    return amp > 80 ? 1 : amp > 50 ? 2 : 3;
}

TEST(PulseWave, AutomaticGainSettlesForWeakAndStrongWrists) {
    for (const bool wide : {false, true}) {
        for (const double strength : {25.0, 40.0, 60.0, 100.0, 180.0, 300.0}) {
            WaveSettings settings;
            settings.amplitude = strength;
            CPulseWave wave(settings);
            int gain = kReferenceGain, rounds = 0, step = 0;
            // The step is assigned before the round limit is tested, so after the loop it belongs
            // to the latest measurement even when the limit ended the search. Each round measures
            // a new block of the same running wave.
            while ((step = GainStep(Measure(wave, gain, wide), gain, wide)) != 0 && rounds < 10) {
                gain = std::clamp(gain + step, 0, 10);
                ++rounds;
            }
            EXPECT_EQ(step, 0) << "strength " << strength << (wide ? " 16-bit" : " 8-bit");
            EXPECT_LE(rounds, 4) << "strength " << strength << (wide ? " 16-bit" : " 8-bit");
        }
    }
}

// Sensor a sends every 20 ms and b every 40 ms, so 15 frames split into 10 and 5. After the
// address in byte 2 come gain, battery, frame counter and sample count; the last byte is the
// checksum of all the bytes before it.
TEST(ReceiverSim, FramesCarryTheSensorsFieldsAndAValidChecksum) {
    const SensorConfig a{7, 81, 4, 20, 10, -1}, b{200, 15, 9, 40, 0, -1};
    CReceiverSim rx({a, b}, ReceiverSettings{});
    ByteRing ring(2048);
    std::vector<Bytes> frames;
    for (int i = 0; i < 15; ++i) {
        // The simulator's own due time is passed back as the current time, so the schedule runs
        // without a clock or any waiting.
        const CReceiverSim::Output o = rx.Next(rx.NextDueUs());
        EXPECT_EQ(o.frameOffset, 0u);
        for (std::uint8_t byte : o.bytes) ring.Append(byte);
        AssembleFrames(ring, [&](const std::uint8_t* f, int n) { frames.emplace_back(f, f + n); });
    }
    ASSERT_EQ(frames.size(), 15u);
    int countA = 0;
    for (const Bytes& f : frames) {
        ASSERT_EQ(CheckSum(f.data(), static_cast<int>(f.size()) - 1), f.back());
        const SensorConfig& s = f[2] == a.addr ? a : b;
        EXPECT_EQ(f[3], s.gain);
        EXPECT_EQ(f[4], s.battery);
        EXPECT_EQ(f[6], s.samples);
        if (f[2] == a.addr) {
            // The counter starts at 0 and belongs to the sensor: frames from b in between must not
            // advance it.
            EXPECT_EQ(f[5], countA++);  // the frame counter
        }
    }
    EXPECT_EQ(countA, 10);  // twice as often as b
}

// The two intervals count outputs across both sensors: every second one has noise in front and
// every third one is spoiled, so 20 of the 30 frames stay intact.
TEST(ReceiverSim, NoiseCorruptionAndSilenceAsAsked) {
    ReceiverSettings settings;
    settings.junkEvery = 2;
    settings.corruptEvery = 3;
    CReceiverSim rx({{1, 90, 3, 10, 5, 100}, {2, 90, 3, 10, 5, -1}}, settings);
    ByteRing ring(2048);
    int intact = 0, delivered = 0, good = 0;
    for (int i = 1; i <= 30; ++i) {
        const CReceiverSim::Output o = rx.Next(rx.NextDueUs());
        EXPECT_EQ(o.frameOffset > 0, i % 2 == 0) << i;
        EXPECT_EQ(
            std::count(o.bytes.begin(), o.bytes.begin() + static_cast<long>(o.frameOffset), 0xF0),
            0);
        EXPECT_EQ(o.intact, i % 3 != 0) << i;
        intact += o.intact;
        // Two sensors at a 10 ms period give 20 frames in the first 100 ms. From the 21st on, only
        // sensor 2 may still be talking.
        if (i > 20) {
            EXPECT_EQ(o.addr, 2) << "sensor 1 fell silent after 100 ms";
        }
        for (std::uint8_t byte : o.bytes) ring.Append(byte);
        AssembleFrames(ring, [&](const std::uint8_t* f, int n) {
            ++delivered;
            // The assembler delivers spoiled frames as well, so all 30 arrive; the checksum is
            // what tells the good ones apart, and their number must match what the simulator
            // reported.
            good += CheckSum(f, n - 1) == f[n - 1];
        });
    }
    EXPECT_EQ(delivered, 30);
    EXPECT_EQ(good, intact);
    // Silence after 0 ms means the sensor never talks. With no other sensor nothing is ever due,
    // which is reported as kNever.
    CReceiverSim silent({{1, 90, 3, 10, 5, 0}}, settings);
    EXPECT_EQ(silent.NextDueUs(), CReceiverSim::kNever);
}

TEST(ReceiverSim, EveryAddressTalksOnItsOwnPeriod) {
    SimOptions o;
    std::string error;
    // The period range is spread over the 256 addresses. The later --sensor changes address 7,
    // which the range already holds, instead of adding a 257th sensor.
    ASSERT_TRUE(ParseSimOptions({"wireless", "--sensors", "256", "--each", "period=20..40,noise=0",
                                 "--sensor", "addr=7,period=50,corrupt-every=2"},
                                o, error))
        << error;
    ASSERT_EQ(o.sensors.size(), 256u);
    std::map<int, std::vector<std::int64_t>> times;
    std::map<int, int> spoiled;
    CReceiverSim rx(o.sensors, o.receiver);
    // One simulated second is played by stepping from due time to due time, in microseconds.
    while (rx.NextDueUs() < 1000000) {
        const std::int64_t at = rx.NextDueUs();
        const CReceiverSim::Output o2 = rx.Next(at);
        const std::uint8_t* f = o2.bytes.data() + o2.frameOffset;
        const int length = static_cast<int>(o2.bytes.size() - o2.frameOffset);
        EXPECT_EQ(IsIntact(f, length), o2.intact);
        EXPECT_EQ(f[kFrameAddrByte], o2.addr);
        times[o2.addr].push_back(at);
        if (!o2.intact) ++spoiled[o2.addr];
    }
    ASSERT_EQ(times.size(), 256u);
    for (const auto& [addr, at] : times) {
        // The integer division rounds down to whole milliseconds: address 0 gets 20 ms, address
        // 128 gets 20 + 2560 / 255 = 30 ms and address 255 gets 40 ms.
        const std::int64_t want = addr == 7 ? 50000 : (20 + 20 * addr / 255) * 1000;
        for (size_t i = 1; i < at.size(); ++i) ASSERT_EQ(at[i] - at[i - 1], want) << addr;
    }
    // This check has to come before spoiled[7] is read, because operator[] on a map adds a missing
    // key.
    EXPECT_EQ(spoiled.size(), 1u);
    // Spoiling set for one sensor counts that sensor's own frames, so half of them, rounded down,
    // are spoiled: 10 out of 20.
    EXPECT_EQ(spoiled[7], static_cast<int>(times[7].size() / 2));
}

TEST(SimOptions, SensorRangesAndTheUnlimitedLine) {
    struct Case {
        std::vector<std::string> args;
        size_t count;
        int firstAddr, lastAddr;
    };
    // A single number is a count starting at address 0, while a range includes both ends:
    // 0x10-0x4F is 64 addresses. An address outside the range is appended after it. One inside the
    // range is merged into it, and the list still starts at 250 even when that sensor was named
    // first.
    const Case cases[] = {
        {{"wireless", "--sensors", "1"}, 1, 0, 0},
        {{"wireless", "--sensors", "0x10-0x4F"}, 64, 0x10, 0x4F},
        {{"wireless", "--sensors", "250-255", "--sensor", "addr=3"}, 7, 250, 3},
        {{"wireless", "--sensor", "addr=254", "--sensors", "250-255"}, 6, 250, 255},
    };
    for (const Case& c : cases) {
        SimOptions o;
        std::string error;
        ASSERT_TRUE(ParseSimOptions(c.args, o, error)) << c.args[2] << error;
        ASSERT_EQ(o.sensors.size(), c.count) << c.args[2];
        EXPECT_EQ(o.sensors.front().addr, c.firstAddr);
        EXPECT_EQ(o.sensors.back().addr, c.lastAddr);
    }
    SimOptions e;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"wireless", "--sensors", "4", "--baud", "0", "--each",
                                 "battery=10..40,silent-after=5000,gain=5"},
                                e, error))
        << error;
    EXPECT_EQ(e.baud, 0u);
    // A range under --each runs evenly from the first sensor to the last: 10..40 over four sensors
    // gives 10, 20, 30 and 40. A single value goes to all of them.
    EXPECT_EQ(e.sensors[1].battery, 20);
    EXPECT_EQ(e.sensors[3].battery, 40);
    EXPECT_EQ(e.sensors[2].silentAfterMs, 5000);
    EXPECT_EQ(e.sensors[0].gain, 5);

    // Refused are counts outside 1 to 256, reversed ranges, addresses above 0xFF, --each with no
    // sensors to apply to or with an address in it, a period range starting at 0, and values out
    // of bounds.
    const std::vector<std::vector<std::string>> bad = {{"--sensors", "0"},
                                                       {"--sensors", "257"},
                                                       {"--sensors", "9-3"},
                                                       {"--sensors", "0-0x100"},
                                                       {"--sensors", "x"},
                                                       {"--each", "gain=2"},
                                                       {"--sensors", "5", "--each", "addr=3"},
                                                       {"--sensors", "5", "--each", "period=0..9"},
                                                       {"--baud", "100"},
                                                       {"--sensor", "noise=-1"}};
    for (const auto& args : bad) {
        SimOptions b;
        EXPECT_FALSE(ParseSimOptions(args, b, error)) << args[0] << " " << args[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(PulseWave, RealismIsOffUnlessAskedAndEachPartShows) {
    // Beat-to-beat intervals (samples) and the share of samples at the top rail over 60 s.
    struct Figures {
        double meanInterval = 0, spread = 0, atTop = 0;
    };
    auto measure = [](const WaveSettings& settings) {
        CPulseWave wave(settings);
        std::vector<int> starts;
        int top = 0;
        for (int i = 0; i < 12000; ++i) {
            // BeatStarted speaks of the sample that Next has just produced, so it is asked after
            // Next, and the index i is that sample's own.
            top += wave.Next(200, kReferenceGain, 0, false) == 255;
            if (wave.BeatStarted()) starts.push_back(i);
        }
        Figures f;
        std::vector<double> gaps;
        for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
        // The mean has to be complete before the second loop, which takes the largest distance of
        // any interval from it.
        for (double g : gaps) f.meanInterval += g / gaps.size();
        for (double g : gaps) f.spread = std::max(f.spread, std::abs(g - f.meanInterval));
        f.atTop = top / 12000.0;
        return f;
    };
    WaveSettings clean;
    const Figures plain = measure(clean);
    EXPECT_NEAR(plain.meanInterval, 12000.0 / 72, 0.5);
    // Beats start on whole samples, so a steady 166.7 samples per beat shows up as intervals of
    // 166 or 167, less than 1 from the mean.
    EXPECT_LE(plain.spread, 1.0);
    EXPECT_EQ(plain.atTop, 0.0);

    WaveSettings jittery;
    jittery.real.jitter = 0.05;
    // 10 samples are 50 ms at this rate, ten times the spread that rounding to whole samples is
    // allowed above.
    EXPECT_GT(measure(jittery).spread, 10.0);
    WaveSettings clipped;
    clipped.real.offset = 110;
    EXPECT_GT(measure(clipped).atTop, 0.02);
}

TEST(PulseWave, SecondWaveAndCameraPeaksShowInEveryBeat) {
    // Per beat of a noiseless wave: the peaks rising at least 8 % of the pulse from the dip
    // before them, and the second tallest peak's height against the beat's, both from its floor.
    struct Beats {
        double peaks = 0, second = 0;  // means over the beats
    };
    auto measure = [](WaveRealism real) {
        WaveSettings settings;
        settings.noise = 0;
        settings.amplitude = 200;
        settings.real = real;
        CPulseWave wave(settings);
        std::vector<std::vector<int>> beats;
        for (int i = 0; i < 12000; ++i) {
            const int v = wave.Next(200, kReferenceGain, 0, false);
            // A new beat is opened before its first sample is stored. The first sample of the wave
            // must therefore start a beat, or back() would be called on an empty list.
            if (wave.BeatStarted()) beats.emplace_back();
            beats.back().push_back(v);
        }
        Beats b;
        // The last beat is left out as well, since the end of the run may have cut it short; k
        // runs from 1 to size - 2.
        const int n = static_cast<int>(beats.size()) - 2;  // whole beats after the first
        for (int k = 1; k <= n; ++k) {
            const std::vector<int>& s = beats[static_cast<size_t>(k)];
            const int floor = *std::min_element(s.begin(), s.end());
            const double pulse = *std::max_element(s.begin(), s.end()) - floor;
            std::vector<double> heights;
            int dip = s[0];
            for (size_t i = 1; i + 1 < s.size(); ++i) {
                dip = std::min(dip, s[i]);
                // With >= on the left and > on the right, a flat top counts once, at its last
                // sample: in 5, 9, 9, 4 it is the second 9. The rise is measured from the lowest
                // point since the last accepted peak, so with a pulse of 200 a ripple under 16 is
                // ignored.
                if (s[i] >= s[i - 1] && s[i] > s[i + 1] && s[i] - dip >= 0.08 * pulse) {
                    heights.push_back((s[i] - floor) / pulse);
                    dip = s[i];
                }
            }
            // Sorting through reverse iterators puts the tallest first, so heights[1] is the
            // second peak. A beat with a single peak adds 0 to that mean.
            std::sort(heights.rbegin(), heights.rend());
            b.peaks += static_cast<double>(heights.size()) / n;
            b.second += (heights.size() > 1 ? heights[1] : 0.0) / n;
        }
        return b;
    };
    WaveRealism plain;
    plain.driftBpm = 1;  // the realistic beat, nothing else
    const Beats usual = measure(plain);
    EXPECT_LE(usual.peaks, 2.0);
    EXPECT_LT(usual.second, 0.4);

    WaveRealism reflected = plain;
    reflected.secondWave = 0.9;
    // The usual beat keeps its second peak below 0.4 of the first, so 0.75 cannot be reached
    // without the added wave.
    EXPECT_GT(measure(reflected).second, 0.75);

    WaveRealism camera = plain;
    camera.camera = 0.5;
    EXPECT_GE(measure(camera).peaks, 3.0);
}

TEST(SimOptions, CommandLines) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions(
        {"wireless", "--com", "9", "--sensor", "addr=5,battery=80,period=25,samples=12", "--sensor",
         "addr=6,silent-after=3000", "--corrupt-every", "4", "-v"},
        o, error))
        << error;
    EXPECT_EQ(o.mode, SimOptions::Mode::Wireless);
    EXPECT_EQ(o.ComNumber(), 9);
    ASSERT_EQ(o.sensors.size(), 2u);
    EXPECT_EQ(o.sensors[0].periodMs, 25);
    EXPECT_EQ(o.sensors[1].silentAfterMs, 3000);
    EXPECT_TRUE(o.verbose);

    SimOptions p;
    ASSERT_TRUE(ParseSimOptions({"pulse", "--serial", "0A0B0C2F", "--bpm", "90"}, p, error))
        << error;
    // The eight hex digits are read as four bytes in the order written, so 2F lands in the byte
    // that decides the sample width.
    EXPECT_EQ(p.pulse.serial, (std::array<std::uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x2F}));
    EXPECT_EQ(p.ComNumber(), 3);
    // Without --sampling the sensor stays quiet until it is told to start, and its rate is 200
    // until something else is asked for.
    EXPECT_FALSE(CPulseSensorSim(p.pulse).Sampling());
    EXPECT_EQ(CPulseSensorSim(p.pulse).RateHz(), 200);

    // A terminal sends no start command: the sensor can sample from power-up, at any rate.
    SimOptions q;
    ASSERT_TRUE(ParseSimOptions({"pulse", "--rate", "500", "--sampling"}, q, error)) << error;
    EXPECT_TRUE(CPulseSensorSim(q.pulse).Sampling());
    EXPECT_EQ(CPulseSensorSim(q.pulse).RateHz(), 500);

    SimOptions r;
    ASSERT_TRUE(
        ParseSimOptions({"pulse", "--motion", "2", "--realistic", "--write", "rec.txt"}, r, error))
        << error;
    // --realistic comes after --motion here and still must not overwrite the value given by hand;
    // settings not named, such as the jitter checked below, come from Typical().
    EXPECT_EQ(r.pulse.wave.real.motionPerMinute, 2.0);
    SimOptions h;
    ASSERT_TRUE(ParseSimOptions({"pulse", "--second-wave", "0.9", "--camera", "0.4"}, h, error))
        << error;
    EXPECT_EQ(h.pulse.wave.real.secondWave, 0.9);
    EXPECT_EQ(h.pulse.wave.real.camera, 0.4);
    EXPECT_EQ(r.pulse.wave.real.jitter, WaveRealism::Typical().jitter);
    EXPECT_EQ(r.writeFile, "rec.txt");
    SimOptions plain;
    ASSERT_TRUE(ParseSimOptions({"pulse"}, plain, error)) << error;
    EXPECT_FALSE(plain.pulse.wave.real.Any());

    // Besides values out of range, the list has an option with its value missing, an unknown
    // option, a stray word, text where a number belongs and a serial that is too short. Each must
    // fail with a message.
    const std::vector<std::vector<std::string>> bad = {
        {"--jitter", "0.5"},      {"--notch", "2"},
        {"--second-wave", "1.5"}, {"--camera", "0.9"},
        {"--swing", "-1"},        {"--com", "0"},
        {"--serial", "123"},      {"--bpm"},
        {"--sensor", "addr=300"}, {"--sensor", "samples=81"},
        {"--frobnicate", "1"},    {"extra"},
        {"--gain", "x"},          {"--rate", "300"}};
    for (const auto& args : bad) {
        SimOptions b;
        EXPECT_FALSE(ParseSimOptions(args, b, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace orv
