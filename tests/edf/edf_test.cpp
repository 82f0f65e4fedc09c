// EDF+ files written by kestrow-offline and zintra-capture, read back with libedf: every sample,
// the annotations, the header. With ORV_EDF_KEEP_DIR set, the files are left there with the
// samples they must hold (one per line), for the check with an independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "pulse/estimate/robust_rate.h"
#include "tests/edf/edf_read.h"
#include "tests/pulse/estimate/recordings.h"
#include "tools/kestrow_offline/offline_edf.h"
#include "tools/zintra_capture/sensor_edf.h"

namespace orv {
namespace {

using test::ReadEdf;

std::string Dir(const std::string& name) {
    const char* keep = std::getenv("ORV_EDF_KEEP_DIR");
    const std::string dir = (keep ? std::string(keep) : ::testing::TempDir() + "edf") + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteExpected(const std::string& path, const std::vector<int>& samples) {
    std::ofstream out(path);
    for (int s : samples) out << s << "\n";
}

TEST(OfflineEdf, StartTimeFromTheRecordName) {
    struct Case {
        const char* path;
        bool found;
        int year, hour, second;
    };
    const Case cases[] = {
        {"/data/vive_Real_20261214093015.txt", true, 2026, 9, 15},
        {"vive_Real_19991231235959.csv", true, 1999, 23, 59},
        {"wrist-90s.txt", false, 0, 0, 0},
        {"vive_Real_2026121409301.txt", false, 0, 0, 0},    // 13 digits
        {"vive_Real_202612140930155.txt", false, 0, 0, 0},  // 15 digits
        {"vive_Real_20261314093015.txt", false, 0, 0, 0},   // month 13
        {"vive_Real_19701214093015.txt", false, 0, 0, 0},   // before EDF's years
        {"20261214093015/record.txt", false, 0, 0, 0},      // the folder's name does not count
    };
    for (const Case& c : cases) {
        const std::optional<std::tm> t = StartFromRecordName(c.path);
        ASSERT_EQ(t.has_value(), c.found) << c.path;
        if (!t) continue;
        EXPECT_EQ(t->tm_year + 1900, c.year) << c.path;
        EXPECT_EQ(t->tm_hour, c.hour) << c.path;
        EXPECT_EQ(t->tm_sec, c.second) << c.path;
    }
}

TEST(OfflineEdf, HoldsEverySampleEveryBeatAndTheRates) {
    for (const bool is16Bit : {false, true}) {
        WaveSettings w;
        w.real = WaveRealism::Typical();
        w.real.secondWave = 0.9;
        const test::Recording rec = test::Record(w, is16Bit, 40.37);  // ends inside a second
        const std::string dir = Dir(is16Bit ? "offline16" : "offline8");
        const std::string path = dir + "/vive_Real_20261214093015.edf";
        ASSERT_TRUE(WriteOfflineEdf(path, rec.samples, is16Bit, StartFromRecordName(path)));
        WriteExpected(dir + "/expected.txt", rec.samples);

        const test::EdfContents e = ReadEdf(path);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.fileType, EDFLIB_FILETYPE_EDFPLUS);
        EXPECT_EQ(e.labels, (std::vector<std::string>{is16Bit ? kEdfWaveLabel16 : kEdfWaveLabel8,
                                                      kEdfRateLabel, kEdfTrustLabel}));
        EXPECT_EQ(e.dimensions[0], "raw");
        EXPECT_EQ(e.perRecord, (std::vector<int>{200, 1, 1}));
        EXPECT_EQ(e.recordSeconds, 1.0);
        EXPECT_EQ(std::vector<int>({e.year, e.month, e.day, e.hour, e.minute, e.second}),
                  std::vector<int>({2026, 12, 14, 9, 30, 15}));
        // Every sample, then the last second filled up with the last one.
        const std::vector<int>& wave = e.samples[0];
        ASSERT_EQ(wave.size(), 41u * 200);
        EXPECT_TRUE(std::equal(rec.samples.begin(), rec.samples.end(), wave.begin()));
        EXPECT_TRUE(std::all_of(wave.begin() + static_cast<std::ptrdiff_t>(rec.samples.size()),
                                wave.end(), [&](int v) { return v == rec.samples.back(); }));

        // The estimate's beats, each as an annotation at its time; the end of the samples.
        CRobustPulseRate robust;
        std::vector<double> beats, rates;
        std::vector<int> trusted;
        for (size_t i = 0; i < rec.samples.size(); ++i) {
            if (robust.Add(rec.samples[i])) beats.push_back(robust.LastBeat() / 200.0);
            if ((i + 1) % 200 == 0 || i + 1 == rec.samples.size()) {
                rates.push_back(robust.Rate().bpm);
                trusted.push_back(robust.Rate().confident ? 1 : 0);
            }
        }
        std::vector<double> marked;
        double end = -1;
        for (const test::EdfAnnotation& a : e.annotations) {
            if (a.text == kEdfBeatText) marked.push_back(a.seconds);
            if (a.text == kEdfEndText) end = a.seconds;
        }
        ASSERT_EQ(marked.size(), beats.size());
        for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(marked[i], beats[i], 1e-4);
        EXPECT_NEAR(end, static_cast<double>(rec.samples.size()) / 200, 1e-4);
        EXPECT_GT(beats.size(), 40u);  // a heart at about 72 bpm for 40 s
        ASSERT_EQ(e.samples[1].size(), rates.size());
        for (size_t i = 0; i < rates.size(); ++i) {
            EXPECT_EQ(e.samples[1][i], std::lround(rates[i] * 10)) << i;
            EXPECT_EQ(e.samples[2][i], trusted[i]) << i;
        }
    }
}

TEST(OfflineEdf, MarksEveryFlaggedIntervalAtItsBeatInTheFilesClock) {
    const std::vector<int> samples(10 * 200, 100);
    // Beat list times count the sensor's own rate: at 500 samples a second the beat at 2 s is
    // the file's sample 1000, 5 s at 200 a second.
    const std::vector<HrvBeat> beats = {{1.0, 0, BeatFlag::Normal},
                                        {1.8, 800, BeatFlag::Normal},
                                        {2.0, 200, BeatFlag::Extra},
                                        {3.5, 1500, BeatFlag::Dropout},
                                        {3.9, 400, BeatFlag::Ectopic}};
    const std::string dir = Dir("offline_flags");
    ASSERT_TRUE(WriteOfflineEdf(dir + "/flags.edf", samples, false, std::nullopt, {&beats, 500}));
    WriteExpected(dir + "/expected.txt", samples);
    std::vector<std::pair<double, std::string>> flagged;
    for (const test::EdfAnnotation& a : ReadEdf(dir + "/flags.edf").annotations)
        if (a.text.rfind(kEdfFlaggedText, 0) == 0) flagged.emplace_back(a.seconds, a.text);
    ASSERT_EQ(flagged.size(), 3u);
    EXPECT_NEAR(flagged[0].first, 5.0, 1e-4);
    EXPECT_EQ(flagged[0].second, "flagged extra");
    EXPECT_NEAR(flagged[1].first, 8.75, 1e-4);
    EXPECT_EQ(flagged[1].second, "flagged dropout");
    EXPECT_EQ(flagged[2].second, "flagged ectopic");
}

TEST(OfflineEdf, AFileThatCannotBeCreatedIsTold) {
    const Status st = WriteOfflineEdf("/nonexistent-dir/x.edf", {1, 2, 3}, false, std::nullopt);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("/nonexistent-dir/x.edf"), std::string::npos) << st.message();
}

// A sensor's frames as the capture hands them on: count samples each, every intervalMs with
// the arrival jitter given, the ones listed lost, the gain stepping at one frame.
struct Sent {
    std::vector<int> samples;  // of every frame that arrived, in order
    std::vector<SensorFrame> frames;
    std::vector<std::vector<std::uint8_t>> bytes;
};

Sent Send(CSensorEdfFiles& files, int addr, int count, int intervalMs, int frames,
          std::uint32_t startMs, const std::vector<int>& lost = {}, int gainStepAt = -1) {
    Sent s;
    s.bytes.resize(static_cast<size_t>(frames));
    std::uint32_t seed = static_cast<std::uint32_t>(addr) * 7919u;
    for (int i = 0; i < frames; ++i) {
        auto& b = s.bytes[static_cast<size_t>(i)];
        for (int k = 0; k < count; ++k) {
            seed = seed * 1103515245u + 12345u;
            b.push_back(static_cast<std::uint8_t>((seed >> 16) & 0xFF));
        }
        if (std::find(lost.begin(), lost.end(), i) != lost.end()) continue;
        // Frames come on in bunches: up to 6 ms late, never early.
        const auto jitter = static_cast<std::uint32_t>((seed >> 8) % 7);
        const SensorFrame f{
            addr,
            gainStepAt >= 0 && i >= gainStepAt ? 5 : 3,
            80,
            b.data(),
            count,
            startMs + static_cast<std::uint32_t>(i * intervalMs) + jitter,
            1797235200 + (startMs + static_cast<std::uint32_t>(i * intervalMs)) / 1000};
        EXPECT_TRUE(files.Add(f));
        s.samples.insert(s.samples.end(), b.begin(), b.end());
    }
    return s;
}

TEST(SensorEdf, OneFileASensorAtItsOwnRateEverySampleInTime) {
    const std::string dir = Dir("sensors");
    CSensorEdfFiles files(dir);
    // Sensor 0x11: 4 samples every 20 ms (200 Hz), frames 30, 31 and 100 lost, gain 3 then 5.
    const Sent a = Send(files, 0x11, 4, 20, 400, 1000, {30, 31, 100}, 200);
    // Sensor 0x22: 10 samples every 25 ms (400 Hz), silent for 1.5 s after 150 frames, back for
    // 200 more: a second file.
    const Sent b1 = Send(files, 0x22, 10, 25, 150, 1000);
    const Sent b2 = Send(files, 0x22, 10, 25, 200, 1000 + 150 * 25 + 1500);
    ASSERT_TRUE(files.CloseAll());
    ASSERT_EQ(files.Files().size(), 3u);

    struct Expect {
        std::string file;
        const Sent* sent;
        int perRecord;
        double recordSeconds;
        std::vector<int> filledAfter;  // frames filled in after these arrived frames
    };
    const Expect expects[] = {
        {files.Files()[0], &a, 4, 0.020, {29, 29, 97}},
        {files.Files()[1], &b1, 10, 0.025, {}},
        {files.Files()[2], &b2, 10, 0.025, {}},
    };
    for (const Expect& x : expects) {
        const test::EdfContents e = ReadEdf(x.file);
        ASSERT_TRUE(e.ok) << x.file;
        EXPECT_EQ(e.perRecord[0], x.perRecord);
        EXPECT_NEAR(e.recordSeconds, x.recordSeconds, 1e-9) << x.file;
        // The arrived samples in order, with the lost frames' records holding the last sample.
        std::vector<int> expected;
        const auto& s = x.sent->samples;
        size_t frame = 0;
        for (size_t i = 0; i < s.size(); i += static_cast<size_t>(x.perRecord), ++frame) {
            expected.insert(expected.end(), s.begin() + static_cast<std::ptrdiff_t>(i),
                            s.begin() + static_cast<std::ptrdiff_t>(i) + x.perRecord);
            for (int after : x.filledAfter)
                if (static_cast<size_t>(after) == frame)
                    expected.insert(expected.end(), static_cast<size_t>(x.perRecord),
                                    expected.back());
        }
        EXPECT_EQ(e.samples[0], expected) << x.file;
        WriteExpected(x.file + ".expected.txt", expected);
    }
    // The lost frames and the gain are annotated where they happen.
    const test::EdfContents e = ReadEdf(files.Files()[0]);
    std::vector<std::pair<double, std::string>> notes;
    for (const auto& n : e.annotations) notes.emplace_back(n.seconds, n.text);
    EXPECT_EQ(notes, (std::vector<std::pair<double, std::string>>{{0.0, "gain 3"},
                                                                  {0.6, "2 frames missing"},
                                                                  {2.0, "1 frames missing"},
                                                                  {4.0, "gain 5"}}));
    EXPECT_EQ(e.labels[0], "Sensor 11");
}

TEST(SensorEdf, NewFileWhenTheSamplesPerFrameChangeAndErrorsAreTold) {
    const std::string dir = Dir("change");
    CSensorEdfFiles files(dir);
    const Sent eight = Send(files, 0x33, 8, 40, 80, 0);
    const Sent six = Send(files, 0x33, 6, 40, 80, 80 * 40);
    ASSERT_TRUE(files.CloseAll());
    ASSERT_EQ(files.Files().size(), 2u);
    EXPECT_EQ(ReadEdf(files.Files()[0]).samples[0], eight.samples);
    EXPECT_EQ(ReadEdf(files.Files()[1]).samples[0], six.samples);
    EXPECT_EQ(ReadEdf(files.Files()[1]).perRecord[0], 6);
    WriteExpected(files.Files()[0] + ".expected.txt", eight.samples);
    WriteExpected(files.Files()[1] + ".expected.txt", six.samples);

    CSensorEdfFiles nowhere("/nonexistent-dir");
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    Status st;
    for (int i = 0; i < 200 && st; ++i)
        st = nowhere.Add({0x44, 3, 80, bytes, 4, static_cast<std::uint32_t>(i * 20), 0});
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("/nonexistent-dir/sensor-44-"), std::string::npos) << st.message();
}

// Every address at once: more files than libedf holds open, each whole, with its annotations.
TEST(SensorEdf, EveryAddressGetsItsFileBeyondLibedfsOpenFiles) {
    const std::string dir = Dir("every-address");
    CSensorEdfFiles files(dir);
    constexpr int kFrames = 150, kCount = 4;
    std::map<int, std::vector<int>> expected;
    for (int i = 0; i < kFrames; ++i) {
        for (int addr = 0; addr < 256; ++addr) {
            std::uint8_t b[kCount];
            for (int k = 0; k < kCount; ++k) b[k] = static_cast<std::uint8_t>(addr + i * 7 + k);
            std::vector<int>& want = expected[addr];
            // The last sensor loses frame 100: its spooled file fills and annotates it.
            if (addr == 255 && i == 100) {
                want.insert(want.end(), kCount, want.back());
                continue;
            }
            want.insert(want.end(), b, b + kCount);
            const int gain = addr == 200 && i >= 120 ? 5 : 3;
            ASSERT_TRUE(files.Add({addr, gain, 80, b, kCount,
                                   static_cast<std::uint32_t>(i * 20 + addr / 16), 1797235200}))
                << addr;
        }
    }
    ASSERT_TRUE(files.CloseAll());
    ASSERT_EQ(files.Files().size(), 256u);
    for (const std::string& path : files.Files()) {
        const int addr =
            std::stoi(std::filesystem::path(path).filename().string().substr(7, 2), nullptr, 16);
        const test::EdfContents e = ReadEdf(path);
        ASSERT_TRUE(e.ok) << path;
        EXPECT_NEAR(e.recordSeconds, 0.020, 1e-9) << path;
        EXPECT_EQ(e.samples[0], expected[addr]) << path;
        EXPECT_FALSE(std::filesystem::exists(CEdfFile::SpoolPath(path))) << path;
        const std::string last = e.annotations.empty() ? "" : e.annotations.back().text;
        EXPECT_EQ(last, addr == 200   ? "gain 5"
                        : addr == 255 ? "1 frames missing"
                                      : "gain 3")
            << path;
        WriteExpected(path + ".expected.txt", expected[addr]);
    }
}

}  // namespace
}  // namespace orv
