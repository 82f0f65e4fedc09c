/*
 * Feeds each recorded sample to a beat list that calls back with judged beats, keeps those in a
 * time window, and turns the window's figures into the text. A new beat or a quiet second of
 * samples triggers a refresh, and the caller hears only of a changed text.
 */
#include "kestrow/live_hrv.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

void CLiveHrv::SetOn(bool on) {
    // Switching on again keeps the beats gathered so far.
    if (on == on_) return;
    on_ = on;
    if (on_) {
        Start();
        return;
    }
    list_.reset();
    text_ = HrvText{};
}

void CLiveHrv::Restart(int rateHz, int topSample) {
    rateHz_ = rateHz;
    topSample_ = topSample;
    if (on_) Start();
}

void CLiveHrv::Start() {
    list_.emplace(rateHz_, topSample_, static_cast<IBeatSink&>(*this));
    // A bound of infinity empties the window.
    window_.DropBefore(std::numeric_limits<double>::infinity());
    figures_ = HrvFigures{};
    text_ = HrvText{HrvText::State::Unsure, 0, 0};
    lastBeatS_ = -1;
    judged_ = false;
    quietDue_ = rateHz_;
}

void CLiveHrv::OnBeat(const HrvBeat& beat) {
    window_.Add(beat);
    lastBeatS_ = beat.timeS;
    judged_ = true;
}

bool CLiveHrv::Add(int sample) {
    if (!on_) return false;
    // list_ is filled whenever on_ is true, because SetOn and Start change them together.
    list_->Add(sample);
    const std::int64_t samples = list_->Samples();
    if (!judged_ && samples < quietDue_) return false;
    quietDue_ = samples + rateHz_;
    judged_ = false;
    return Refresh();
}

bool CLiveHrv::Refresh() {
    const double nowS = static_cast<double>(list_->Samples()) / rateHz_;
    // The window ends just after the newest judged beat, so that beat counts.
    const double afterBeat = std::nextafter(lastBeatS_, std::numeric_limits<double>::infinity());
    // With the newest beat at 50 s, samples up to 55 s leave the end just past 50; at 65 s it is
    // 55, so a silent signal ages out.
    const double endS = std::max(afterBeat, nowS - kLateS);
    window_.DropBefore(endS - kWindowS);
    figures_ = window_.Figures(endS);
    HrvText text{HrvText::State::Unsure, 0, 0};
    if (figures_.trusted)
        text = {HrvText::State::Shown, static_cast<int>(std::lround(figures_.rmssdMs)),
                static_cast<int>(std::lround(figures_.sdnnMs))};
    if (text == text_) return false;
    text_ = text;
    return true;
}

}  // namespace orv
