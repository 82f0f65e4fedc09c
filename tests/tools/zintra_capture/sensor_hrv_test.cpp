// One wireless sensor's beat list fed frame by frame on a fake clock: the rate learnt from the
// frames' arrivals, beats and the last minute's figures against a drawn wave's known beats, lost
// frames and long gaps, waves that are no pulse, and the beat files of a capture.
#include "tools/zintra_capture/sensor_hrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pulse/hrv/synthetic_pulse.h"
#include "tools/zintra_capture/capture_hrv.h"
#include "tools/zintra_capture/capture_mqtt.h"
#include "tools/zintra_capture/capture_report.h"

namespace orv {
namespace {

class CKeptBeats : public IBeatSink {
  public:
    void OnBeat(const HrvBeat& beat) override { beats.push_back(beat); }
    std::vector<HrvBeat> beats;
};

struct Sending {
    int count = 4;                           // samples per frame
    double periodMs = 20;                    // as the sensor sends them
    int loseEvery = 0;                       // every k-th frame lost on the air; 0 none
    bool pairs = false;                      // every other frame held up until the next comes
    double gapFromS = -1, gapToS = -1;       // nothing heard in between
    std::uint32_t clockStart = 4000000000u;  // near the millisecond clock's wrap
};

struct Sent {
    std::vector<double> peaksS;  // where the wave drawn peaks
};

// A wave of the sensor's own rate (samples per frame / period) with beats at peaksS, as the
// arrivals of its frames: 0..5 ms late and every third held 8 ms more (or, in pairs, every other
// held until the next is sent), on a clock near its wrap.
Sent Send(CSensorHrv& hrv, const std::vector<double>& peaksS, double seconds, const Sending& s) {
    const double rate = s.count * 1000.0 / s.periodMs;
    const int whole = static_cast<int>(std::lround(rate));
    // Drawn at the whole rate on a time line stretched to it, so that sample i lies at i / rate.
    std::vector<double> drawn;
    for (double t : peaksS) drawn.push_back(t * rate / whole);
    test::Look look;
    look.rateHz = whole;
    const test::SyntheticPulse p = test::Draw(drawn, seconds * rate / whole, look);
    Sent sent;
    for (double t : p.wavePeaksS) sent.peaksS.push_back(t * whole / rate);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> late(0, 5);
    std::vector<std::uint8_t> frame(static_cast<size_t>(s.count));
    const size_t frames = p.samples.size() / static_cast<size_t>(s.count);
    double lastMs = 0;
    for (size_t k = 0; k < frames; ++k) {
        for (int i = 0; i < s.count; ++i)
            frame[static_cast<size_t>(i)] = static_cast<std::uint8_t>(
                p.samples[k * static_cast<size_t>(s.count) + static_cast<size_t>(i)]);
        // Sent at the frame's last sample.
        const double sentMs = static_cast<double>(k + 1) * s.periodMs;
        const double atS = sentMs / 1000;
        if (s.loseEvery > 0 && k % static_cast<size_t>(s.loseEvery) == 7) continue;
        if (atS >= s.gapFromS && atS < s.gapToS) continue;
        const double heldMs = s.pairs && k % 2 == 0 ? s.periodMs : (k % 3 == 0 ? 8 : 0);
        // Frames are handed on in order: one held up holds up those behind it.
        lastMs = std::max(lastMs, sentMs + late(rng) + heldMs);
        const auto arrival = static_cast<std::uint32_t>(s.clockStart + lastMs);
        hrv.Add(frame.data(), s.count, arrival);
    }
    hrv.Finish();
    return sent;
}

// The nearest beat to t within 25 ms, or null.
const HrvBeat* Near(const std::vector<HrvBeat>& beats, double t) {
    const HrvBeat* best = nullptr;
    for (const HrvBeat& b : beats)
        if (std::abs(b.timeS - t) < 0.025 &&
            (!best || std::abs(b.timeS - t) < std::abs(best->timeS - t)))
            best = &b;
    return best;
}

// The figures of the true beats' last minute up to endS.
HrvFigures TrueFigures(const std::vector<double>& peaksS, double endS) {
    std::vector<HrvBeat> beats;
    for (size_t i = 0; i < peaksS.size(); ++i)
        beats.push_back({peaksS[i], i ? 1000 * (peaksS[i] - peaksS[i - 1]) : 0, BeatFlag::Normal});
    return HrvOf(beats.data(), static_cast<int>(beats.size()), endS - 60, endS);
}

// The sensor's beats lie where the wave peaks, whatever its frames (its time counts from the
// first frame's first sample); the first beat has no interval.
void ExpectBeatsOnTruth(const std::vector<HrvBeat>& beats, const Sent& sent,
                        const std::string& label) {
    int found = 0;
    for (double t : sent.peaksS) {
        if (t < 2 || t > sent.peaksS.back() - 3) continue;
        found += Near(beats, t) != nullptr;
    }
    int expected = 0;
    for (double t : sent.peaksS) expected += t >= 2 && t <= sent.peaksS.back() - 3;
    EXPECT_GE(found, expected * 98 / 100) << label;
    ASSERT_FALSE(beats.empty()) << label;
    EXPECT_FALSE(beats.front().HasInterval()) << label;
}

TEST(SensorHrv, RateFromTheFramesGivesBeatsAndFiguresOfTheLastMinute) {
    struct Case {
        int count;
        double periodMs;
        bool pairs;
    };
    // 200/s in frames of 4 and of 8, 175/s, 208.3/s, which no whole rate gives, and frames
    // handed on in pairs.
    for (const Case c : {Case{4, 20, false}, Case{8, 40, false}, Case{7, 40, false},
                         Case{5, 24, false}, Case{4, 20, true}}) {
        const std::string label = std::to_string(c.count) + " per " + std::to_string(c.periodMs) +
                                  (c.pairs ? " in pairs" : "");
        CKeptBeats kept;
        CSensorHrv hrv(&kept);
        const auto peaks = test::RestingBeats(130);
        Sending s;
        s.count = c.count;
        s.periodMs = c.periodMs;
        s.pairs = c.pairs;
        const Sent sent = Send(hrv, peaks, 130, s);
        const SensorHrvFigures f = hrv.Figures();
        EXPECT_NEAR(f.sampleRateHz, c.count * 1000.0 / c.periodMs, 0.01) << label;
        ExpectBeatsOnTruth(kept.beats, sent, label);
        // The artefact rule may take a beat or two for missed and extra ones while it learns.
        int flagged = 0;
        for (const HrvBeat& b : kept.beats) flagged += b.HasInterval() && !b.IsNn();
        EXPECT_LE(flagged, 2) << label;
        ASSERT_TRUE(f.trusted) << label;
        const HrvFigures truth = TrueFigures(sent.peaksS, 130);
        EXPECT_NEAR(f.rateBpm, truth.meanHrBpm, 0.5) << label;
        EXPECT_NEAR(f.rmssdMs, truth.rmssdMs, 4) << label;
        EXPECT_NEAR(f.sdnnMs, truth.sdnnMs, 3) << label;
    }
}

TEST(SensorHrv, LostFramesKeepTheTimeAndSpoilOnlyTheIntervalsAcrossThem) {
    for (const bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "in pairs" : "one by one");
        CKeptBeats kept;
        CSensorHrv hrv(&kept);
        Sending s;
        s.loseEvery = 150;  // one frame in 3 s
        s.pairs = pairs;
        const Sent sent = Send(hrv, test::RestingBeats(130), 130, s);
        ExpectBeatsOnTruth(kept.beats, sent, "lost frames");
        int spoilt = 0, normalAcross = 0;
        for (size_t i = 1; i < kept.beats.size(); ++i) {
            const HrvBeat& b = kept.beats[i];
            // Frame k (from 0) holds the samples of [k * 20, k * 20 + 20) ms; k % 150 == 7 is lost.
            // A beat within 80 ms of a lost frame may have moved, a fill between beats moves none.
            // In pairs the frame before the lost one was held up as well, as if it were the lost
            // one: the fill takes its slot, its samples the lost one's, a frame early.
            const double from = pairs ? 0.12 : 0.14;
            const auto nearLoss = [from](double t) {
                for (double p = std::floor(t / 3) - 1; p <= std::floor(t / 3) + 1; ++p)
                    if (t >= p * 3 + from - 0.08 && t <= p * 3 + from + 0.02 + 0.08) return true;
                return false;
            };
            const bool near = nearLoss(kept.beats[i - 1].timeS) || nearLoss(b.timeS);
            if (near) {
                EXPECT_FALSE(b.IsNn()) << b.timeS;
            }
            spoilt += near;
            const double lossS = std::floor(b.timeS / 3) * 3 + 0.14;
            normalAcross += !near && b.IsNn() && kept.beats[i - 1].timeS < lossS;
        }
        EXPECT_GE(spoilt, 5);
        EXPECT_GE(normalAcross, 15) << "a fill between two beats leaves their interval";
        EXPECT_TRUE(hrv.Figures().trusted);
    }
}

TEST(SensorHrv, ALongSilenceStartsAfreshOnTheSameTimeLine) {
    CKeptBeats kept;
    CSensorHrv hrv(&kept);
    Sending s;
    s.gapFromS = 40;
    s.gapToS = 60;
    const Sent sent = Send(hrv, test::RestingBeats(130), 130, s);
    int afterGap = 0, firstAfter = 0;
    for (const HrvBeat& b : kept.beats) {
        if (b.timeS > 40 && b.timeS < 60) ADD_FAILURE() << "a beat in the silence " << b.timeS;
        if (b.timeS < 60) continue;
        if (afterGap++ == 0) firstAfter = !b.HasInterval();
        // The arrivals carry the time over the silence, to the bunching's few tens of ms.
        bool near = false;
        for (double t : sent.peaksS) near = near || std::abs(t - b.timeS) < 0.025;
        EXPECT_TRUE(near) << b.timeS;
    }
    EXPECT_GE(afterGap, 70 * 60 / 85 - 5);
    EXPECT_EQ(firstAfter, 1) << "the first beat after the silence has no interval";
    EXPECT_TRUE(hrv.Figures().trusted);
}

TEST(SensorHrv, AWaveThatIsNoPulseShowsNoFigures) {
    struct Case {
        const char* what;
        int count;
        double periodMs;
        int kind;  // 0 flat, 1 noise, 2 a pulse but too fast a rate
    };
    for (const Case c : {Case{"flat", 4, 20, 0}, Case{"noise", 4, 20, 1},
                         Case{"4000 samples a second", 80, 20, 2}, Case{"no samples", 0, 20, 0}}) {
        CKeptBeats kept;
        CSensorHrv hrv(&kept);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> any(0, 255);
        std::vector<std::uint8_t> frame(static_cast<size_t>(c.count), 128);
        const auto pulse = test::Draw(test::RestingBeats(20), 20, {4000});
        for (int k = 0; k < 90 * 50; ++k) {
            for (int i = 0; i < c.count; ++i) {
                const size_t at = static_cast<size_t>(k * c.count + i) % pulse.samples.size();
                if (c.kind == 1)
                    frame[static_cast<size_t>(i)] = static_cast<std::uint8_t>(any(rng));
                if (c.kind == 2)
                    frame[static_cast<size_t>(i)] = static_cast<std::uint8_t>(pulse.samples[at]);
            }
            hrv.Add(frame.data(), c.count, static_cast<std::uint32_t>(20 * k));
        }
        const SensorHrvFigures f = hrv.Figures();
        EXPECT_FALSE(f.trusted) << c.what;
        if (c.kind != 1) {
            EXPECT_TRUE(kept.beats.empty()) << c.what;
        }
    }
}

TEST(SensorHrv, ANewFrameSizeLearnsTheRateAgain) {
    CKeptBeats kept;
    CSensorHrv hrv(&kept);
    std::vector<std::uint8_t> frame(8, 100);
    for (int k = 0; k < 400; ++k) hrv.Add(frame.data(), 4, static_cast<std::uint32_t>(20 * k));
    EXPECT_DOUBLE_EQ(hrv.Figures().sampleRateHz, 200);
    for (int k = 400; k < 800; ++k) hrv.Add(frame.data(), 8, static_cast<std::uint32_t>(20 * k));
    EXPECT_DOUBLE_EQ(hrv.Figures().sampleRateHz, 400);
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CaptureHrv, OneBeatFilePerSensorWithAPulseNeverOverwritten) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "capture-hrv-beat-files";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto pulse = test::Draw(test::RestingBeats(70), 70);
    for (int run = 0; run < 2; ++run) {
        CCaptureHrv hrv(dir.string());
        std::vector<std::uint8_t> frame(4), flat(4, 90);
        for (size_t k = 0; k + 4 <= pulse.samples.size(); k += 4) {
            for (size_t i = 0; i < 4; ++i)
                frame[i] = static_cast<std::uint8_t>(pulse.samples[k + i]);
            const auto ms = static_cast<std::uint32_t>(5 * k);
            ASSERT_TRUE(hrv.Add(0x1A, frame.data(), 4, ms));
            ASSERT_TRUE(hrv.Add(0x02, flat.data(), 4, ms + 3));
        }
        EXPECT_TRUE(hrv.Figures(0x1A).trusted);
        EXPECT_FALSE(hrv.Figures(0x02).trusted);
        EXPECT_FALSE(hrv.Figures(0x33).trusted) << "never heard";
        ASSERT_TRUE(hrv.Close());
        ASSERT_EQ(hrv.Files().size(), 1u) << "the flat sensor has no beats, so no file";
        const std::string name = std::filesystem::path(hrv.Files()[0]).filename().string();
        EXPECT_EQ(name.rfind("sensor-1A-", 0), 0u) << name;
        EXPECT_NE(name.find("-beats"), std::string::npos) << name;
        const auto lines = Lines(hrv.Files()[0]);
        ASSERT_GT(lines.size(), 70u);
        EXPECT_EQ(lines[0], "time_s,interval_ms,flag");
        EXPECT_EQ(lines[1].find(",,normal"), lines[1].size() - 8) << lines[1];
        EXPECT_NE(lines[2].find(",normal"), std::string::npos) << lines[2];
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2) << "the second capture's file beside the first";
    std::filesystem::remove_all(dir);
}

TEST(CaptureHrv, FiguresInTheSensorLineAndTheStateMessageOrDashesAndNull) {
    SensorReport r{0x1A, 4, 85, 20.0, false, false};
    r.hrvShown = true;
    EXPECT_EQ(FormatSensorLine(r),
              "  1A  frames        4  battery  85%  interval   20.0 ms  pulse    -- bpm  RMSSD"
              "    -- ms  SDNN    -- ms\n");
    r.hrv = {true, 71.96, 41.25, 55.0, 200};
    EXPECT_EQ(FormatSensorLine(r),
              "  1A  frames        4  battery  85%  interval   20.0 ms  pulse  72.0 bpm  RMSSD"
              "  41.2 ms  SDNN  55.0 ms\n");
#if ORV_HAVE_MQTT
    SensorState st;
    st.lastHeard = "2026-12-14T15:30:01.123Z";
    EXPECT_EQ(StateJson(st).find("rmssd"), std::string::npos) << "nothing without --hrv";
    st.hrvShown = true;
    EXPECT_NE(StateJson(st).find(",\"pulse_rate_bpm\":null,\"rmssd_ms\":null,\"sdnn_ms\":null}"),
              std::string::npos)
        << StateJson(st);
    st.hrv = r.hrv;
    EXPECT_NE(StateJson(st).find(",\"pulse_rate_bpm\":72.0,\"rmssd_ms\":41.2,\"sdnn_ms\":55.0}"),
              std::string::npos)
        << StateJson(st);
#endif
}

}  // namespace
}  // namespace orv
