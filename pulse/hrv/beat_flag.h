#pragma once
// The verdict on one beat-to-beat interval, its name in files, and what takes judged beats.
// Plain, no I/O.
#include <string_view>

namespace orv {

enum class BeatFlag {
    Normal,   // a normal-to-normal interval: the only kind HRV measures use
    Dropout,  // spans a stretch with no signal (samples at 0)
    Clipped,  // spans samples held at the top of the range
    Flat,     // spans a stretch where the wave stood still at one value
    Ectopic,  // into or out of a premature (or delayed) beat
    Missed,   // far longer than the beats around it: a beat was not found between its ends
    Extra,    // far shorter: a beat was found that is none (the two halves of one interval)
};

// "normal", "dropout", "clipped", "flat", "ectopic", "missed", "extra".
std::string_view FlagName(BeatFlag flag);

// One beat: when its peak was, the interval from the beat before (0 for the first beat) and the
// verdict on that interval.
struct HrvBeat {
    double timeS = 0;       // seconds from the first sample
    double intervalMs = 0;  // 0: the first beat, or the first after a restart
    BeatFlag flag = BeatFlag::Normal;
    bool HasInterval() const { return intervalMs > 0; }
    bool IsNn() const { return HasInterval() && flag == BeatFlag::Normal; }
};

// Takes beats with their final verdict, in order.
class IBeatSink {
  public:
    virtual ~IBeatSink() = default;
    virtual void OnBeat(const HrvBeat& beat) = 0;
};

}  // namespace orv
