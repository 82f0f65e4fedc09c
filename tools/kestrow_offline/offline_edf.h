#pragma once
// A record file as EDF+, for the tools researchers use: the wave at 200 Hz in raw sensor units
// (its sample width in the signal's label), every beat the robust estimate found as an
// annotation, the beat list's flagged intervals, and the robust rate and its confidence once a
// second as two slow signals. No Qt.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "pulse/hrv/beat_flag.h"

namespace orv {

inline constexpr const char* kEdfWaveLabel8 = "Pulse 8-bit";
inline constexpr const char* kEdfWaveLabel16 = "Pulse 16-bit";
inline constexpr const char* kEdfRateLabel = "Robust rate";
inline constexpr const char* kEdfTrustLabel = "Rate trusted";
inline constexpr const char* kEdfBeatText = "beat";
inline constexpr const char* kEdfEndText = "end of samples";
// A flagged interval of the beat list, at its beat: "flagged ectopic", "flagged dropout", ...
inline constexpr const char* kEdfFlaggedText = "flagged ";

// The beat list's beats and the samples a second their times count (they are marked in the
// file's own 200 Hz clock, by sample index).
struct EdfBeatList {
    const std::vector<HrvBeat>* beats = nullptr;
    int rateHz = 200;
};

// The local time kestrow put in a record file's default name ("vive_Real_20261214093015.txt":
// fourteen digits, year to second); none when the name holds no such stamp.
std::optional<std::tm> StartFromRecordName(const std::string& path);

// Writes samples (one every 5 ms) as path. Data records are one second long; the last one is
// filled up with the last sample, and an annotation marks where the samples end. The rate is
// the robust rate of the analysis window ending with each second's last sample, in 0.1 bpm
// (0: fewer than two beats); the confidence 1 when it can be trusted. Every flagged interval of
// list is annotated at its beat.
Status WriteOfflineEdf(const std::string& path, const std::vector<int>& samples, bool is16Bit,
                       const std::optional<std::tm>& start, const EdfBeatList& list = {});

}  // namespace orv
