#pragma once
// What the wave view's PR text shows: a pulse rate in beats a minute, nothing (0), or "PR: --"
// for kPulseRateUnsure, a rate being measured but not yet trusted.
namespace orv {

inline constexpr int kPulseRateUnsure = -1;

}  // namespace orv
