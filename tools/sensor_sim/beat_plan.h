#pragma once
// The true beats of the simulated heart: their times, the intervals between them and what the
// wave shows of each (a normal pulse, an ectopic beat, a missed one), and the stretches where the
// sensor shows no pulse (dropouts) or a pulse held at the top of its range (clipping).
// Intervals come from a list (played in a loop), from the interval model (rr_model.h) or from the
// rate (--bpm with --drift and --jitter). An ectopic beat comes at 65 % of the interval it
// interrupts, and the beat after it where the rhythm would have put it anyway (a full
// compensatory pause: the two intervals add up to two of the rhythm's).
// Plain logic, no I/O; one thread.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/sensor_sim/rr_model.h"

namespace orv {

struct ArtefactSettings {
    int ectopicEvery = 0;  // every N-th beat ectopic; 0: none
    int missedEvery = 0;   // every N-th beat without a pulse; 0: none
    double dropoutEveryS = 0, dropoutLenS = 0;
    bool dropoutFlat = false;  // a dropout holds the last sample instead of falling to 0
    double clipEveryS = 0, clipLenS = 0;

    bool Any() const {
        return ectopicEvery > 0 || missedEvery > 0 || dropoutEveryS > 0 || clipEveryS > 0;
    }
};

// How the wave's beats are timed. Nothing set: the wave keeps its own timing, as it always had.
struct BeatSettings {
    bool timed = false;  // place the beats by the plan even without the options below
    RrModelParts model;  // active: the intervals follow the model
    std::shared_ptr<const std::vector<double>> rrMs;  // set: the intervals of the list, in ms
    ArtefactSettings artefacts;

    bool Active() const { return timed || model.Active() || rrMs || artefacts.Any(); }
};

enum class BeatKind { Normal, Ectopic, Missed };
enum class StretchKind { None, Dropout, Flat, Clipped };

struct PlannedBeat {
    long number = 0;        // 1, 2, ...; 0 is the beat before the recording began
    double timeS = 0;       // of the pulse's peak
    double intervalMs = 0;  // to the beat before
    BeatKind kind = BeatKind::Normal;
    double height = 1.0;  // of the pulse, relative to a normal beat's
};

// A line of the truth file: a beat, or a stretch starting (intervalMs then its length).
struct TruthRow {
    double timeS = 0;
    double intervalMs = -1;  // below 0: none (the first beat)
    const char* kind = "normal";
};

const char* KindName(BeatKind kind);
const char* KindName(StretchKind kind);
// "time_s,interval_ms,kind"
const char* TruthHeader();
// "12.3450,812.5,normal\n"; the first beat's interval is left empty.
std::string FormatTruthRow(const TruthRow& row);

// The period of the rate's slow swing (--drift).
constexpr double kDriftPeriodS = 90.0;

// The rate the intervals follow when neither model nor list is given.
struct RateTiming {
    double bpm = 72.0;
    double driftBpm = 0;  // +- over about 90 s
    double jitter = 0;    // standard deviation, fraction of the interval
};

class CBeatPlan {
  public:
    // The first beat's peak lies firstPeakShare of its interval after time 0.
    CBeatPlan(const BeatSettings& settings, const RateTiming& rate, std::uint32_t seed,
              double firstPeakShare);

    // Beat 0 (before the recording), then 1, 2, ... in time order.
    PlannedBeat Next();

    // What the sensor shows at time t; a dropout covers a clipped stretch.
    StretchKind StretchAt(double t) const;
    // Appends the stretches starting at or before t not yet told.
    void TakeStretches(double t, std::vector<TruthRow>& out);

  private:
    double NextIntervalMs(double atS);
    PlannedBeat Make(double timeS, BeatKind kind);

    BeatSettings settings_;
    RateTiming rate_;
    CRrModel model_;
    std::mt19937 rng_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    size_t listNext_ = 0;
    double firstPeakShare_;
    long number_ = -1;
    double lastS_ = 0;      // the beat before
    double rhythmS_ = 0;    // where the rhythm put the last beat (an ectopic one moves off it)
    double resumeS_ = -1;   // after an ectopic beat: where the next one lies
    double firstRrMs_ = 0;  // the interval that places beat 1, drawn with beat 0
    long dropoutsTold_ = 0, clipsTold_ = 0;
};

}  // namespace orv
