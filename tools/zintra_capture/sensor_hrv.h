#pragma once
// One wireless sensor's beat list and the heart-rate variability of its last minute.
//
// The sample rate: a frame carries no rate, only its samples, so the rate is the samples per
// frame over the frame interval, learnt much as the EDF+ files learn it: the first five seconds
// (and at least twenty intervals) of arrivals, each taken no later than one mean interval before
// the next (a frame held up on the way), gaps of 1.7 mean intervals or more counted as lost
// frames, snapped to the whole millisecond when within 2 % of one (the sensors send every whole
// millisecond). The samples of those seconds are held and fed once the rate is known. The beat
// list runs at the nearest whole rate and its times are scaled to the exact one.
//
// A pulse wave: a rate within the beat list's 50..760 samples a second, a last minute the
// figures trust (at most a fifth of its intervals flagged, its normal ones covering four fifths
// of it), and normal intervals no more irregular than a heart's: RMSSD at most a fifth of the
// mean NN (atrial fibrillation detectors flag from about a tenth; beats found in noise give
// nearly half). Any other wave (a sensor sending something else, noise, no beats) shows none.
//
// Lost frames: each frame takes a slot on a time line that follows the earliest arrivals (a frame
// is never early, but may be held up on the way). It is placed at its arrival or one interval
// before the next frame's, the earlier, so that a frame held up until the next one comes is no
// loss; one later than its slot by 0.7 interval or more had frames lost before it. They are
// filled with the last sample, so that what follows stays in time; a beat within 80 ms of a fill
// may have been moved by it, so the intervals into and out of it are flagged as spanning a
// dropout. A fill between two beats leaves their interval as it was. A gap over kMaxFillS, or a
// change of samples per frame, starts the sensor afresh: its rate is learnt again and the first
// beat after has no interval.
//
// Beat times count seconds from the sensor's first frame heard. Fixed memory, nothing allocated
// per sample; one thread (zintra-capture's manager thread).
#include <array>
#include <cstdint>
#include <optional>

#include "pulse/hrv/beat_list.h"
#include "pulse/hrv/hrv_measures.h"

namespace orv {

// What the periodic line and the state message show of a sensor.
struct SensorHrvFigures {
    bool trusted = false;  // a pulse wave whose last minute can be trusted; else "--"
    double rateBpm = 0, rmssdMs = 0, sdnnMs = 0;
    double sampleRateHz = 0;  // 0 while learning, or when the wave is not a pulse wave
};

class CSensorHrv : IBeatSink {
  public:
    static constexpr int kLearnIntervals = 20;
    static constexpr std::uint32_t kLearnMs = 5000;
    static constexpr int kLearnSamples = 4096;  // 5 s at more than the fastest rate taken
    static constexpr double kMaxFillS = 10;
    static constexpr int kMinRateHz = 50, kMaxRateHz = 760;
    static constexpr double kMostIrregular = 0.2;  // RMSSD over mean NN

    // beats: takes every beat with its final verdict, may be null.
    explicit CSensorHrv(IBeatSink* beats) : out_(beats) {}

    // An intact frame's samples and its arrival, milliseconds of a steady clock.
    void Add(const std::uint8_t* samples, int count, std::uint32_t arrivalMs);
    // The figures of the last minute up to the newest sample.
    SensorHrvFigures Figures() const;
    // Hands on the beats still held for their verdict.
    void Finish();

  private:
    void OnBeat(const HrvBeat& beat) override;
    void Restart(int count, std::uint32_t arrivalMs);
    void Learn(const std::uint8_t* samples, int count, std::uint32_t arrivalMs);
    void StartRun();
    void Feed(const std::uint8_t* samples, int count);
    // Lost frames before one arriving now: filled, or the run restarted. False on restart.
    bool FillGap(int count, double atMs);
    void Hold(const std::uint8_t* samples, int count, std::uint32_t arrivalMs);
    // Places the frame held back at its arrival or latestMs, the earlier; false when a long
    // silence before it started the sensor afresh (the frame then begins the learning).
    bool PlacePending(double latestMs);
    double NowS() const;
    bool FillNear(double t) const;
    // The clock wraps after 49 days: differences stay right.
    double SinceFirstMs(std::uint32_t ms) const { return static_cast<double>(ms - firstMs_); }

    IBeatSink* out_;
    bool heard_ = false;
    std::uint32_t firstMs_ = 0;  // the sensor's first frame: time 0
    int count_ = 0;              // samples per frame of this run

    // Learning: the arrivals and samples of the first frames.
    std::array<std::uint32_t, 512> arrivals_{};
    int arrivalCount_ = 0;
    std::array<std::uint8_t, kLearnSamples> held_{};
    int heldCount_ = 0;
    bool learning_ = true;

    // The run: the rate, the beat list and the arrivals' time line.
    double intervalMs_ = 0;
    double rateHz_ = 0;  // exact; 0 when the wave is not a pulse wave
    double scale_ = 1;   // the list's whole rate over the exact one
    double baseS_ = 0;   // the run's first sample, on the sensor's time
    std::optional<CBeatList> list_;
    // Where the run's frame 0 lies on the arrivals' time line, from the first frame.
    double anchorMs_ = 0;
    std::int64_t slots_ = 0;
    int last_ = 0;
    double lastBeatS_ = -1;

    // The newest frame, held back until the next one bounds when it was sent.
    std::array<std::uint8_t, 255> pending_{};
    std::uint32_t pendingMs_ = 0;
    bool havePending_ = false;

    // Filled stretches [from, to) in seconds, the newest kFills.
    static constexpr int kFills = 64;
    std::array<std::array<double, 2>, kFills> fills_{};
    int fillCount_ = 0;

    CHrvWindow window_;
};

}  // namespace orv
