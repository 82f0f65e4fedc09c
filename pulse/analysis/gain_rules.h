#pragma once
// The automatic gain step's decision: from one block's extremes, how many amplification (and
// baseline) steps to move. Pure functions without state: safe on any thread.
namespace orv {

// The highest amplification the automatic gain step goes to, unless the settings say otherwise.
inline constexpr int kDefaultMaxGain = 10;

struct BlockLevels {
    int max = 0;
    int min = 0;
    int Amp() const { return max - min; }
};

struct GainSettings {
    int gain = 3;
    int maxGain = kDefaultMaxGain;
    int baseAutoAdjust = 0;  // nonzero: the 8-bit rule may move the baseline too
};

struct GainDecision {
    bool inRange = false;  // nothing to change
    int dg = 0;            // amplification steps
    int db = 0;            // baseline steps (8-bit rule with baseline adjustment only)
};

// 16-bit samples (0..511): clipping at 494 and 16, amplification only.
GainDecision DecideGain16(BlockLevels b);
// 8-bit samples (0..255): clipping at 247 and 8, amplification only.
GainDecision DecideGain8(BlockLevels b, const GainSettings& s);
// 8-bit samples with the baseline adjustment enabled.
GainDecision DecideGain8WithBase(BlockLevels b, const GainSettings& s);
// Picks the rule by sample mode and settings.
GainDecision DecideGain(BlockLevels b, bool is16Bit, const GainSettings& s);

}  // namespace orv
