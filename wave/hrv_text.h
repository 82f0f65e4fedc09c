#pragma once
// What the wave view's heart-rate variability texts show: nothing (the choice is off), "--"
// while the last minute is not trusted, or its RMSSD and SDNN in whole milliseconds.
namespace orv {

struct HrvText {
    enum class State { Hidden, Unsure, Shown };
    State state = State::Hidden;
    int rmssdMs = 0;
    int sdnnMs = 0;
    bool operator==(const HrvText&) const = default;
};

}  // namespace orv
