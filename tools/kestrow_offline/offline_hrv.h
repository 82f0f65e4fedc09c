#pragma once
// kestrow-offline's beat list and heart-rate variability: the run's samples through CBeatList,
// each beat written as it comes (--beats), the normal intervals (--rr), the figures of every
// window (--hrv) and of the whole recording (the text output's summary). Streams: memory stays
// fixed whatever the recording's length, unless the beats are kept for a picture or EDF+.
// One thread; no Qt.
#include <array>
#include <iosfwd>
#include <vector>

#include "pulse/hrv/beat_list.h"
#include "pulse/hrv/hrv_measures.h"

namespace orv {

inline constexpr int kFlagKinds = 7;

struct OfflineHrvOptions {
    int rateHz = 200;                     // the sensor's sample rate: beat times are index / rate
    double windowS = kHrvDefaultWindowS;  // --hrv-window
    std::ostream* beats = nullptr;        // --beats: time_s,interval_ms,flag
    std::ostream* windows = nullptr;      // --hrv: one row per window
    std::ostream* rr = nullptr;           // --rr: one normal interval in ms per line
    bool keepBeats = false;               // every beat kept in the result, for a picture or EDF+
};

struct OfflineHrvResult {
    HrvFigures whole;                          // the whole recording
    std::array<int, kFlagKinds> flagCounts{};  // intervals by flag
    int beats = 0;
    int rateHz = 200;           // the beats' times are sample index / rateHz
    std::vector<HrvBeat> kept;  // every beat, with keepBeats
};

class COfflineHrv : IBeatSink, IHrvSink {
  public:
    // topSample: where the wave clips (255 for 8-bit samples, 511 for 16-bit ones). Writes the
    // header rows at once.
    COfflineHrv(const OfflineHrvOptions& options, int topSample);

    void Add(int sample) { list_.Add(sample); }
    // The samples ended: the beats still held, the last whole windows and the summary.
    OfflineHrvResult Finish();

  private:
    void OnBeat(const HrvBeat& beat) override;
    void OnWindow(const HrvFigures& w) override;

    OfflineHrvOptions options_;
    CBeatList list_;
    CHrvTiles tiles_;
    CHrvSummary summary_;
    OfflineHrvResult result_;
};

// The rows of --hrv: the header naming every measure and its counts, and one window. A window
// that is not trusted shows "--" for every measure, and LF, HF and LF/HF are "--" in windows
// under two minutes.
void WriteHrvHeader(std::ostream& out);
void WriteHrvRow(const HrvFigures& f, std::ostream& out);

// The text output's lines on the beats and the whole recording's figures.
void WriteHrvSummary(const OfflineHrvResult& r, std::ostream& out);

}  // namespace orv
