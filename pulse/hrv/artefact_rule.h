#pragma once
// The verdict on every beat-to-beat interval, after the artefact rule of Lipponen & Tarvainen
// (2019, "A robust algorithm for heart rate variability time series artefact correction using
// novel beat classification"): each interval's change from the one before (dRR) and its distance
// from the median of the 11 around it (mRR, doubled when short) are measured against time-varying
// thresholds, 5.2 quartile deviations of the last 91 such values; a change against the pattern
// of its neighbours is an ectopic beat, an interval far from the median a missed beat (about
// twice the median) or an extra one (two short intervals that add up to it).
// Three changes from the paper: the thresholds come from the 91 values up to the newest interval
// rather than centred on the judged one, so that it runs live with a verdict five beats late;
// neither threshold goes below 20 ms, so a very steady rhythm does not turn timing noise into
// artefacts; and a change pattern (ectopic, long or short) counts only when the interval, or for
// an ectopic beat the one before it, also lies off the median by a threshold: beat-to-beat noise
// of a pulse wave's timing (and breathing swings with noise on them) make the pattern alone.
// Intervals across a dropout, clipped or flat stretch keep that flag and stay out of the rule.
// Fixed memory, nothing allocated; one thread.
#include <array>
#include <cstdint>

#include "pulse/hrv/beat_flag.h"

namespace orv {

class CArtefactRule {
  public:
    static constexpr int kAhead = 5;  // intervals after the judged one the median needs

    explicit CArtefactRule(IBeatSink& sink) : sink_(sink) {}

    // The next beat, its interval and the signal's verdict on it (Normal, or the stretch it
    // spans). Beats reach the sink in order once judged.
    void Add(const HrvBeat& beat);
    // No more beats for now: every beat still held is judged on the intervals there are and
    // handed on. Further beats may follow.
    void Finish();

  private:
    static constexpr int kSeries = 128;    // intervals the rule looks back over (91 + 11 + spare)
    static constexpr int kWindow = 91;     // values a threshold is drawn from
    static constexpr int kPending = 1024;  // beats held for their verdict
    struct Interval {
        double ms = 0;
        double dRR = 0;         // change from the interval before; 0 for the first
        std::int64_t beat = 0;  // its beat's number among all beats
    };
    const Interval& At(std::int64_t j) const { return series_[static_cast<size_t>(j % kSeries)]; }
    HrvBeat& BeatOf(std::int64_t j) { return pending_[static_cast<size_t>(At(j).beat % kPending)]; }
    void Judge(std::int64_t j);
    double Median(std::int64_t j) const;
    double DThreshold() const;
    void Mark(std::int64_t j, BeatFlag flag, bool overrule);
    void Release(std::int64_t upToBeat);

    IBeatSink& sink_;
    std::array<Interval, kSeries> series_{};
    std::int64_t entered_ = 0;           // intervals in the series so far
    std::int64_t judged_ = 0;            // of them, judged
    std::array<double, kWindow> mRR_{};  // |mRR| of the last judged intervals
    std::int64_t mRRCount_ = 0;
    std::array<HrvBeat, kPending> pending_{};
    std::int64_t beats_ = 0;   // beats taken
    std::int64_t handed_ = 0;  // beats handed on
    std::int64_t final_ = 0;   // beats before this one have their verdict
};

}  // namespace orv
