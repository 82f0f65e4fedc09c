/*
 * Plans a simulated pulse beat by beat, together with the stretches in which its signal is
 * disturbed, and formats both as rows of a truth table. Next chooses a beat's kind and time,
 * taking intervals from NextIntervalMs, and Make turns them into a PlannedBeat. Each Next moves
 * the beat number and the rhythm on, so beats come strictly in sequence. StretchAt answers from
 * the settings and the time alone, while TakeStretches remembers what it has told.
 */
#include "tools/sensor_sim/beat_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orv {
namespace {

constexpr double kEctopicShare = 0.65;  // of the interval it interrupts
constexpr double kEctopicHeight = 0.6;  // a premature beat fills the artery less

// The first stretch starts at every, not at 0: with every 30 and len 2, t = 61 is inside and t = 1
// is not.
bool InStretch(double t, double every, double len) {
    if (every <= 0 || t < every) return false;
    return t - std::floor(t / every) * every < len;
}

}  // namespace

const char* KindName(BeatKind kind) {
    switch (kind) {
        case BeatKind::Ectopic:
            return "ectopic";
        case BeatKind::Missed:
            return "missed";
        case BeatKind::Normal:
            break;
    }
    return "normal";
}

const char* KindName(StretchKind kind) {
    switch (kind) {
        case StretchKind::Dropout:
            return "dropout";
        case StretchKind::Flat:
            return "flat";
        case StretchKind::Clipped:
            return "clipped";
        case StretchKind::None:
            break;
    }
    return "";
}

const char* TruthHeader() { return "time_s,interval_ms,kind\n"; }

std::string FormatTruthRow(const TruthRow& row) {
    char text[80];
    // A negative interval leaves its field empty but keeps both commas, so the row still has three
    // columns.
    if (row.intervalMs < 0)
        std::snprintf(text, sizeof text, "%.4f,,%s\n", row.timeS, row.kind);
    else
        std::snprintf(text, sizeof text, "%.4f,%.1f,%s\n", row.timeS, row.intervalMs, row.kind);
    return text;
}

CBeatPlan::CBeatPlan(const BeatSettings& settings, const RateTiming& rate, std::uint32_t seed,
                     double firstPeakShare)
    : settings_(settings),
      rate_(rate),
      model_(settings.model, seed ^ 0xBEA7u),
      rng_(seed ^ 0x7A7Eu),
      firstPeakShare_(firstPeakShare) {}

double CBeatPlan::NextIntervalMs(double atS) {
    // A list takes precedence over the model and is repeated from its start when used up; an empty
    // one counts as none.
    if (settings_.rrMs && !settings_.rrMs->empty()) {
        const std::vector<double>& list = *settings_.rrMs;
        const double ms = list[listNext_];
        listNext_ = (listNext_ + 1) % list.size();
        return ms;
    }
    if (settings_.model.Active()) return model_.NextMs();
    const double bpm =
        rate_.bpm + rate_.driftBpm * std::sin(2.0 * std::numbers::pi * atS / kDriftPeriodS);
    // The clamp bounds the jitter: at 75 bpm and jitter 0.02 an interval stays within 752 to 848
    // ms.
    const double g = std::clamp(normal_(rng_), -3.0, 3.0);
    return 60000.0 / bpm * (1.0 + rate_.jitter * g);
}

// Moves lastS_, so it must run once per beat, missed ones included: the next interval counts from
// a missed beat too.
PlannedBeat CBeatPlan::Make(double timeS, BeatKind kind) {
    PlannedBeat b;
    b.number = number_;
    b.timeS = timeS;
    b.intervalMs = (timeS - lastS_) * 1000.0;
    b.kind = kind;
    b.height = kind == BeatKind::Normal ? 1.0 : kind == BeatKind::Ectopic ? kEctopicHeight : 0.0;
    lastS_ = timeS;
    return b;
}

PlannedBeat CBeatPlan::Next() {
    ++number_;
    const ArtefactSettings& a = settings_.artefacts;
    if (number_ == 0) {
        // A list's first interval also places beat 1, so that the file's intervals start with it.
        const bool list = settings_.rrMs && !settings_.rrMs->empty();
        firstRrMs_ = list ? settings_.rrMs->front() : NextIntervalMs(0.0);
        // Beat 0 lies before time 0 so that beat 1 peaks at firstPeakShare_ of the interval: share
        // 0.3 and 800 ms give -0.56 s and 0.24 s.
        rhythmS_ = lastS_ = (firstPeakShare_ - 1.0) * firstRrMs_ / 1000.0;
        return Make(rhythmS_, BeatKind::Normal);
    }
    const bool missed = a.missedEvery > 0 && number_ % a.missedEvery == 0;
    // The beat after an ectopic one has its time already fixed; it may be missed but is never
    // ectopic itself.
    if (resumeS_ >= 0) {
        rhythmS_ = resumeS_;
        resumeS_ = -1;
        return Make(rhythmS_, missed ? BeatKind::Missed : BeatKind::Normal);
    }
    const double rr = number_ == 1 ? firstRrMs_ : NextIntervalMs(rhythmS_);
    // The early beat replaces the one due, and the rhythm keeps its time: with 800 ms intervals
    // from 10.0 s it falls at 10.52 s and the next at 11.6 s, 520 and 1080 ms apart.
    if (a.ectopicEvery > 0 && number_ % a.ectopicEvery == 0) {
        const double at = rhythmS_ + kEctopicShare * rr / 1000.0;
        rhythmS_ += rr / 1000.0;
        resumeS_ = rhythmS_ + NextIntervalMs(rhythmS_) / 1000.0;
        return Make(at, BeatKind::Ectopic);
    }
    rhythmS_ += rr / 1000.0;
    return Make(rhythmS_, missed ? BeatKind::Missed : BeatKind::Normal);
}

StretchKind CBeatPlan::StretchAt(double t) const {
    const ArtefactSettings& a = settings_.artefacts;
    // Where both overlap, the dropout hides the clipping, though TakeStretches lists both.
    if (InStretch(t, a.dropoutEveryS, a.dropoutLenS))
        return a.dropoutFlat ? StretchKind::Flat : StretchKind::Dropout;
    if (InStretch(t, a.clipEveryS, a.clipLenS)) return StretchKind::Clipped;
    return StretchKind::None;
}

// Appends each stretch begun by t once, its length in the interval column; dropouts precede
// clippings within a call, whatever their times.
void CBeatPlan::TakeStretches(double t, std::vector<TruthRow>& out) {
    const ArtefactSettings& a = settings_.artefacts;
    const char* dropout = KindName(a.dropoutFlat ? StretchKind::Flat : StretchKind::Dropout);
    for (; a.dropoutEveryS > 0 && (dropoutsTold_ + 1) * a.dropoutEveryS <= t; ++dropoutsTold_)
        out.push_back({(dropoutsTold_ + 1) * a.dropoutEveryS, a.dropoutLenS * 1000.0, dropout});
    for (; a.clipEveryS > 0 && (clipsTold_ + 1) * a.clipEveryS <= t; ++clipsTold_)
        out.push_back(
            {(clipsTold_ + 1) * a.clipEveryS, a.clipLenS * 1000.0, KindName(StretchKind::Clipped)});
}

}  // namespace orv
