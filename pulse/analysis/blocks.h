#pragma once
// The sample counts the pulse demo's analysis works in, defined once for the dialog, the
// offline tool and the robust estimate.
namespace orv {

// Stored samples per gain step: each block gives an amplitude, a pulse rate and a gain decision.
inline constexpr int kGainBlock = 430;
// The analysis window the robust pulse-rate estimate looks at: four blocks.
inline constexpr int kAnalysisWindow = 4 * kGainBlock;

}  // namespace orv
