/*
 * Turns a recording into one EDF+ file and looks for its start time among the digits of the file
 * name. WriteOfflineEdf describes three signals, opens the writer, then feeds the samples in order
 * through a robust estimator of its own, so beat marks and the rate signal come from the samples
 * given and not from an earlier run. One record is written per second, then the flagged intervals
 * of the caller's list and the end mark are added before Close. The first failing writer call ends
 * the work and its Status is returned.
 */
#include "tools/kestrow_offline/offline_edf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "edf/edf_writer.h"
#include "pulse/estimate/robust_rate.h"
#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

constexpr int kPerRecord = kOfflineRateHz;  // one-second records
constexpr int kRateScale = 10;              // digital units per bpm
constexpr double kMaxBpm = 300.0;
// At most one beat per 240 ms (five a second), as many flagged ones and the end mark: twelve
// annotation slots a record hold them all.
constexpr int kAnnotationSignals = 12;

}  // namespace

// Slides a fourteen-character window over the file name and takes the first one that is all digits
// and not followed by another digit. That window decides: when its fields are out of range the
// search does not go on.
std::optional<std::tm> StartFromRecordName(const std::string& path) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    for (size_t i = 0; i + 14 <= name.size(); ++i) {
        const bool digits = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(i),
                                        name.begin() + static_cast<std::ptrdiff_t>(i + 14),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        if (!digits ||
            (i + 14 < name.size() && std::isdigit(static_cast<unsigned char>(name[i + 14]))))
            continue;
        auto num = [&](size_t at, size_t len) { return std::stoi(name.substr(i + at, len)); };
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so 20261214093015 gives tm_year 126
        // and tm_mon 11.
        t.tm_year = num(0, 4) - 1900;
        t.tm_mon = num(4, 2) - 1;
        t.tm_mday = num(6, 2);
        t.tm_hour = num(8, 2);
        t.tm_min = num(10, 2);
        t.tm_sec = num(12, 2);
        // EDF holds years 1985..2084.
        if (t.tm_year + 1900 < 1985 || t.tm_year + 1900 > 2084 || t.tm_mon < 0 || t.tm_mon > 11 ||
            t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
            return std::nullopt;
        return t;
    }
    return std::nullopt;
}

Status WriteOfflineEdf(const std::string& path, const std::vector<int>& samples, bool is16Bit,
                       const std::optional<std::tm>& start, const EdfBeatList& list) {
    const int top = is16Bit ? 511 : 255;
    EdfHeader header;
    header.signals = {
        {is16Bit ? kEdfWaveLabel16 : kEdfWaveLabel8, "raw", "wrist pulse sensor, sensor units",
         kPerRecord, 0, top, 0, static_cast<double>(top)},
        {kEdfRateLabel, "bpm", "robust estimate, 1720-sample window", 1, 0,
         static_cast<int>(kMaxBpm) * kRateScale, 0, kMaxBpm},
        {kEdfTrustLabel, "", "1: the robust rate can be trusted", 1, 0, 1, 0, 1},
    };
    header.start = start;
    header.annotationSignals = kAnnotationSignals;
    header.equipment = "kestrow pulse sensor";
    header.recordingNote = "kestrow-offline";
    CEdfWriter edf;
    if (Status st = edf.Open(path, header); !st) return st;

    CRobustPulseRate robust(kOfflineRateHz);
    std::vector<int> wave(kPerRecord);
    int rate = 0, trusted = 0;
    // The record holds addresses, in the order of header.signals. The loop refills the same
    // buffers before each WriteRecord, so wave must not be resized after this.
    const std::vector<const int*> record = {wave.data(), &rate, &trusted};
    const auto n = static_cast<std::int64_t>(samples.size());
    for (std::int64_t first = 0; first < n; first += kPerRecord) {
        for (int i = 0; i < kPerRecord; ++i) {
            // With 450 samples the third record holds samples 400 to 449 and then 150 copies of
            // sample 449.
            const std::int64_t at = std::min(first + i, n - 1);
            const int sample = std::clamp(samples[static_cast<size_t>(at)], 0, top);
            wave[static_cast<size_t>(i)] = sample;
            // The filling stays out of the estimator, so it cannot add beats or change the last
            // rate.
            if (first + i >= n) continue;
            if (robust.Add(sample)) {
                const long long us = robust.LastBeat() * 1000000LL / kOfflineRateHz;
                if (Status st = edf.Annotate(us, kEdfBeatText); !st) return st;
            }
        }
        const WindowRate r = robust.Rate();
        rate = static_cast<int>(std::lround(std::min(r.bpm, kMaxBpm) * kRateScale));
        trusted = r.confident ? 1 : 0;
        if (Status st = edf.WriteRecord(record); !st) return st;
    }
    for (size_t i = 0; list.beats && i < list.beats->size(); ++i) {
        const HrvBeat& b = (*list.beats)[i];
        if (!b.HasInterval() || b.flag == BeatFlag::Normal) continue;
        // timeS times the list's rate is the sample index again. At 100 Hz a beat at 3.0 s is
        // sample 300, which lies at 1.5 s of the file's clock, or 1500000 microseconds.
        const auto us = std::llround(b.timeS * list.rateHz / kOfflineRateHz * 1e6);
        if (Status st = edf.Annotate(us, kEdfFlaggedText + std::string(FlagName(b.flag))); !st)
            return st;
    }
    if (n % kPerRecord != 0) {
        if (Status st = edf.Annotate(n * 1000000LL / kOfflineRateHz, kEdfEndText); !st) return st;
    }
    return edf.Close();
}

}  // namespace orv
