/*
 * Turns a block's maximum and minimum into gain and baseline steps by one of three threshold
 * rules, which DecideGain selects. A smaller unclipped wave generally asks for more steps. The
 * results are only requests; keeping the settings within their limits is left to the caller.
 */
#include "pulse/analysis/gain_rules.h"

namespace orv {
namespace {

GainDecision InRange() { return {true, 0, 0}; }
GainDecision Steps(int dg, int db = 0) { return {false, dg, db}; }

// The 8-bit rule's amplification step when the wave neither fills nor clips.
int GainUpWithBase(BlockLevels b) {
    const int amp = b.Amp();
    if (amp > 80) return 1;
    if (amp > 60) return 2;
    if (amp > 40) return 3;
    // A nearly flat wave at the top, such as 245 to 240, steps down instead of up.
    return b.min > 237 ? -2 : 4;
}

}  // namespace

GainDecision DecideGain16(BlockLevels b) {
    const int amp = b.Amp();
    if (b.max <= 494 && b.min >= 16) {
        if (b.min <= 256 && amp >= 200) return InRange();
        if (amp > 130) return Steps(1);
        if (amp > 90) return Steps(2);
        if (amp > 60) return Steps(3);
        return Steps(4);
    }
    // Clipped at both rails, or riding high as with 500 to 420.
    if (b.max > 494 && (b.min < 16 || b.min > 400)) return Steps(-2);
    // A small wave at the bottom, such as 90 to 10, is weak rather than too strong, so it steps
    // up.
    if (b.min < 16 && b.max < 100) return Steps(2);
    return Steps(-1);  // clipped at one rail only
}

GainDecision DecideGain8(BlockLevels b, const GainSettings& s) {
    const int amp = b.Amp();
    if (b.max > 247 || b.min < 8) return Steps(s.gain <= 4 ? -1 : -2);
    if (b.min <= 128 && amp >= 100) return InRange();
    // At the highest gain no step up is left, so an amplitude of 60 is accepted.
    if (s.gain >= s.maxGain && amp >= 60) return InRange();
    if (amp > 80) return Steps(1);
    if (amp > 50) return Steps(2);
    return Steps(3);
}

GainDecision DecideGain8WithBase(BlockLevels b, const GainSettings& s) {
    const int amp = b.Amp();
    if (b.max <= 247 && b.min >= 8 &&
        ((b.min <= 128 && amp >= 100) || (s.gain >= s.maxGain && amp >= 60))) {
        return InRange();
    }
    int dg = 0, db = 0;
    if (amp >= 120) {
        dg = amp > 229 ? -1 : 0;
    } else if (b.min <= 8 || b.max >= 247) {
        db = b.min < 8 ? 1 : -1;
    } else {
        dg = GainUpWithBase(b);
    }
    // Baseline corrections, each overriding the one before.
    if (b.max > 247 && (dg >= 0 || s.gain <= 0)) db = -1;
    if (b.min < 8 && (dg < 2 || s.gain >= s.maxGain)) db = 1;
    // A trace that sits high is lowered: 250 to 150 has amplitude 100, so dg stays 0 and db ends
    // at -2.
    if (b.min > 80) {
        if (b.min < 128)
            db = dg < 0 ? 0 : -1;
        else
            db = dg < 0 ? -1 : -2;
    }
    return Steps(dg, db);
}

GainDecision DecideGain(BlockLevels b, bool is16Bit, const GainSettings& s) {
    if (is16Bit) return DecideGain16(b);
    return s.baseAutoAdjust ? DecideGain8WithBase(b, s) : DecideGain8(b, s);
}

}  // namespace orv
