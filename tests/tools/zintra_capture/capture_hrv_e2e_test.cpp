// zintra-capture --hrv and --beats-dir end to end: the simulated receiver's sensors play pulse
// waves whose beats it writes down (an interval model with chosen SDNN and RMSSD, every 40th beat
// ectopic, a spoilt checksum now and then), and the tool's beat files and figures are held
// against those true beats.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/tools/sensor_sim/sim_process.h"
#include "tests/tools/zintra_capture/capture_process.h"

namespace orv {
namespace {

using test::CaptureProcess;

constexpr int kCom = 78;

struct Row {
    double timeS = 0;
    double intervalMs = 0;  // 0: none
    std::string kind;
};

// A beat file or a truth file: time_s,interval_ms,kind-or-flag after the header.
std::vector<Row> ReadRows(const std::string& path, std::string* header = nullptr) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    if (!std::getline(in, line)) return rows;
    if (header) *header = line;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string t, ms, kind;
        std::getline(cells, t, ',');
        std::getline(cells, ms, ',');
        std::getline(cells, kind);
        rows.push_back({std::stod(t), ms.empty() ? 0 : std::stod(ms), kind});
    }
    return rows;
}

// The true beats only (stretch rows carry a stretch's kind).
std::vector<Row> Beats(const std::vector<Row>& truth) {
    std::vector<Row> beats;
    for (const Row& r : truth)
        if (r.kind == "normal" || r.kind == "ectopic" || r.kind == "missed") beats.push_back(r);
    return beats;
}

// The nearest row to t within tolS, or -1.
int Nearest(const std::vector<Row>& rows, double t, double tolS) {
    const auto it = std::lower_bound(rows.begin(), rows.end(), t,
                                     [](const Row& r, double x) { return r.timeS < x; });
    int best = -1;
    for (auto c = it == rows.begin() ? it : it - 1; c != rows.end() && c <= it; ++c)
        if (std::abs(c->timeS - t) <= tolS &&
            (best < 0 || std::abs(c->timeS - t) < std::abs(rows[size_t(best)].timeS - t)))
            best = static_cast<int>(c - rows.begin());
    return best;
}

// The capture's time 0 on the truth's time line: the sensor was playing before the tool heard
// it. The shift that lays most of the tool's first beats onto true beats.
double Shift(const std::vector<Row>& found, const std::vector<Row>& truth) {
    double best = 0;
    int bestHits = -1;
    for (size_t i = 0; i < std::min<size_t>(found.size(), 3); ++i) {
        for (const Row& t : truth) {
            const double shift = t.timeS - found[i].timeS;
            if (shift < 0 || shift > 60) continue;
            int hits = 0;
            for (size_t k = 0; k < std::min<size_t>(found.size(), 40); ++k)
                hits += Nearest(truth, found[k].timeS + shift, 0.03) >= 0;
            if (hits > bestHits) best = shift, bestHits = hits;
        }
    }
    return best;
}

struct Figures {
    double meanHr = 0, rmssd = 0, sdnn = 0;
};

// The truth's own normal-to-normal intervals ending in [fromS, toS): neither end ectopic.
Figures TrueFigures(const std::vector<Row>& beats, double fromS, double toS) {
    const auto isNn = [&](size_t i) {
        return i >= 1 && beats[i].timeS >= fromS && beats[i].timeS < toS &&
               beats[i].kind == "normal" && beats[i - 1].kind == "normal";
    };
    std::vector<double> nn;
    double sumSq = 0;
    int pairs = 0;
    for (size_t i = 1; i < beats.size(); ++i) {
        if (!isNn(i)) continue;
        nn.push_back(beats[i].intervalMs);
        if (!isNn(i - 1)) continue;
        const double d = beats[i].intervalMs - beats[i - 1].intervalMs;
        sumSq += d * d;
        ++pairs;
    }
    const double n = static_cast<double>(nn.size());
    double mean = 0, var = 0;
    for (double v : nn) mean += v / n;
    for (double v : nn) var += (v - mean) * (v - mean) / (n - 1);
    return {60000 / mean, std::sqrt(sumSq / pairs), std::sqrt(var)};
}

// The summary's line of a sensor: its figures, or nothing where it shows "--".
bool SummaryFigures(const std::string& out, int addr, Figures& f, bool& dashes) {
    char head[8];
    std::snprintf(head, sizeof head, "\n  %02X  ", addr);
    const size_t summary = out.find("time up");
    const size_t at = summary == std::string::npos ? summary : out.find(head, summary);
    if (at == std::string::npos) return false;
    const std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    std::smatch m;
    dashes = line.find("pulse    -- bpm  RMSSD    -- ms  SDNN    -- ms") != std::string::npos;
    static const std::regex figures(
        R"(pulse +([0-9.]+) bpm  RMSSD +([0-9.]+) ms  SDNN +([0-9.]+) ms)");
    if (std::regex_search(line, m, figures))
        f = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    return dashes || m.size() == 4;
}

TEST(ZintraCaptureHrvEndToEnd, BeatFilesAndFiguresOfEachPulseSensorMatchItsTrueBeats) {
    SimProcess sim("capture-hrv");
    const std::string truthDir = sim.Path("truth"), beatsDir = sim.Path("beats");
    ASSERT_TRUE(sim.Start(
        kCom, {"wireless", "--sensor", "addr=0x1A,period=20,samples=4", "--sensor",
               "addr=0x2B,period=40,samples=8", "--sensor", "addr=0x3C,period=20,samples=80",
               "--hrv-sdnn", "45", "--hrv-rmssd", "35", "--ectopic-every", "40", "--corrupt-every",
               "1001", "--beats-out", truthDir, "--duration", "120"}));
    CaptureProcess capture(sim.Path("capture"));
    ASSERT_TRUE(capture.Start({"--com", std::to_string(kCom), "--hrv", "--beats-dir", beatsDir,
                               "--seconds", "80", "--report", "10"}));
    ASSERT_EQ(capture.Wait(100000), 0) << capture.Err();
    const std::string out = capture.Out();
    EXPECT_EQ(capture.Err(), "");
    sim.Stop();
    EXPECT_NE(out.find("; HRV of the last 60 s; beat files in " + beatsDir), std::string::npos)
        << out;

    std::map<int, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(beatsDir)) {
        const std::string name = e.path().filename().string();
        static const std::regex pattern(R"(sensor-([0-9A-F]{2})-[0-9]{8}-[0-9]{6}-beats\.csv)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(name, m, pattern)) << name;
        files[std::stoi(m[1], nullptr, 16)] = e.path().string();
    }
    ASSERT_EQ(files.size(), 2u) << "a file for each pulse wave; none for 4000 samples a second";

    for (const int addr : {0x1A, 0x2B}) {
        SCOPED_TRACE(addr);
        std::string header;
        const std::vector<Row> found = ReadRows(files[addr], &header);
        EXPECT_EQ(header, "time_s,interval_ms,flag");
        char truthName[32];
        std::snprintf(truthName, sizeof truthName, "/sensor-%02X-truth.csv", addr);
        const std::vector<Row> truth = Beats(ReadRows(truthDir + truthName));
        ASSERT_GT(found.size(), 70u);
        const double shift = Shift(found, truth);

        // Sensitivity and positive predictive value over the true beats the tool heard (its
        // first 5 s go to learning the rate but are fed then too).
        const double fromS = found.front().timeS + shift + 1, toS = found.back().timeS + shift - 1;
        int heard = 0, matched = 0, correct = 0, ectopicFlagged = 0, ectopic = 0;
        for (const Row& t : truth) {
            if (t.timeS < fromS || t.timeS > toS) continue;
            ++heard;
            const int k = Nearest(found, t.timeS - shift, 0.05);
            matched += k >= 0;
            if (t.kind != "ectopic" || k < 0) continue;
            // The intervals into and out of an ectopic beat are flagged.
            ++ectopic;
            const bool into = found[size_t(k)].kind != "normal";
            const bool out = size_t(k) + 1 < found.size() && found[size_t(k) + 1].kind != "normal";
            ectopicFlagged += into && out;
        }
        for (const Row& f : found) {
            if (f.timeS + shift < fromS || f.timeS + shift > toS) continue;
            correct += Nearest(truth, f.timeS + shift, 0.05) >= 0;
        }
        int inWindow = 0;
        for (const Row& f : found) inWindow += f.timeS + shift >= fromS && f.timeS + shift <= toS;
        std::printf(
            "sensor %02X: %d true beats, sensitivity %.1f %%, PPV %.1f %%, %d/%d ectopic "
            "beats flagged\n",
            addr, heard, 100.0 * matched / heard, 100.0 * correct / inWindow, ectopicFlagged,
            ectopic);
        EXPECT_GE(matched, heard * 98 / 100);
        EXPECT_GE(correct, inWindow * 98 / 100);
        EXPECT_GE(ectopic, 1);
        EXPECT_GE(ectopicFlagged, ectopic - 1);

        // The figures the summary shows: the last minute of beats, against the truth's own.
        Figures shown;
        bool dashes = true;
        ASSERT_TRUE(SummaryFigures(out, addr, shown, dashes)) << out;
        ASSERT_FALSE(dashes) << out;
        const double endS = found.back().timeS + shift;
        const Figures want = TrueFigures(truth, endS - 60, endS);
        std::printf(
            "sensor %02X: rate %.1f / %.1f bpm, RMSSD %.1f / %.1f ms, SDNN %.1f / %.1f ms "
            "(shown / true)\n",
            addr, shown.meanHr, want.meanHr, shown.rmssd, want.rmssd, shown.sdnn, want.sdnn);
        EXPECT_NEAR(shown.meanHr, want.meanHr, 1.5);
        EXPECT_NEAR(shown.rmssd, want.rmssd, 6);
        EXPECT_NEAR(shown.sdnn, want.sdnn, 6);
    }
    Figures none;
    bool dashes = false;
    ASSERT_TRUE(SummaryFigures(out, 0x3C, none, dashes)) << out;
    EXPECT_TRUE(dashes) << "4000 samples a second is no pulse wave: " << out;
}

}  // namespace
}  // namespace orv
