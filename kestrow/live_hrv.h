#pragma once
// The heart-rate variability the wave view shows while the system menu's "心率变异性" is
// checked: the beat list of every recorded sample, the beats of the last minute, and that
// minute's RMSSD and SDNN once it is trusted ("--" before). Off, it takes no sample and shows
// nothing. The figures are taken anew at each judged beat and, without one, once a second of
// samples, so that a lost signal turns them to "--" instead of leaving the last ones standing.
// Fixed memory, nothing allocated after construction; the dialog's thread.
#include <cstdint>
#include <optional>

#include "pulse/hrv/beat_list.h"
#include "pulse/hrv/hrv_measures.h"
#include "wave/hrv_text.h"

namespace orv {

class CLiveHrv : private IBeatSink {
  public:
    static constexpr double kWindowS = kHrvDefaultWindowS;
    // A beat's verdict waits for five more intervals (7.5 s at 40 beats a minute); once the
    // newest judged beat is older than this, the window ends this long before the newest sample.
    static constexpr double kLateS = 10;

    CLiveHrv() : window_(kWindowS) {}

    bool On() const { return on_; }
    // Off forgets every beat and hides the texts; on starts anew at the last rate given.
    void SetOn(bool on);
    // A new measurement: rateHz samples a second, topSample where the wave clips.
    void Restart(int rateHz, int topSample);
    // The next recorded sample; true when the texts changed.
    bool Add(int sample);

    const HrvText& Text() const { return text_; }
    // The figures last taken (of [startS, endS) in seconds from the measurement's first sample).
    const HrvFigures& Figures() const { return figures_; }

  private:
    void OnBeat(const HrvBeat& beat) override;
    void Start();
    bool Refresh();

    bool on_ = false;
    int rateHz_ = 200;
    int topSample_ = 255;
    std::optional<CBeatList> list_;
    CHrvWindow window_;
    HrvFigures figures_;
    HrvText text_;
    double lastBeatS_ = -1;      // the newest judged beat; none yet
    bool judged_ = false;        // a beat was judged since the figures were last taken
    std::int64_t quietDue_ = 0;  // samples after which the figures are taken without a beat
};

}  // namespace orv
