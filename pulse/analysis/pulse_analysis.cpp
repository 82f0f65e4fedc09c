/*
 * Measures each block of samples, shows its amplitude and pulse rate, and feeds its extremes to
 * the gain rules. Automatic steps and spin clicks both go through SetGain and SetBaseline, which
 * clamp, send and display the setting.
 */
#include "pulse/analysis/pulse_analysis.h"

#include <algorithm>
#include <array>

#include "pulse/analysis/wave_quality.h"

namespace orv {
namespace {

// Clamps setting to 0..limit from the request v; false when v is beyond a limit the setting
// already sits at.
bool ClampSetting(int& setting, int v, int limit) {
    // Only a request that cannot move the setting fails: with limit 10, asking for 12 from 9 gives
    // 10 and true, and asking again gives false.
    const bool ok = !((v < 0 && setting <= 0) || (v > limit && setting >= limit));
    setting = v < 0 ? 0 : (v > limit ? limit : v);
    return ok;
}

}  // namespace

bool CPulseAnalysis::SetGain(int v) {
    const bool ok = ClampSetting(Gain, v, MaxGain);
    // The sender reads Gain while sending, so the clamped value must be stored first.
    ports_.sender.SendCommand('4');
    ports_.controls.ShowGain(Gain);
    return ok;
}

bool CPulseAnalysis::SetBaseline(int v) {
    const bool ok = ClampSetting(Baseline, v, MaxBase);
    ports_.sender.SendCommand('5');
    ports_.controls.ShowBaseline(Baseline);
    return ok;
}

int CPulseAnalysis::OnGainSpin(int delta) {
    SetGain(Gain + (delta > 0 ? 1 : -1));
    // Judged by the resulting value, so the successful step from 9 to 10 already warns when
    // MaxGain is 10.
    if (Gain >= MaxGain)
        ports_.hint.ShowHint(kMaxGainWarning, 5, kMaxGainWarning);
    else if (Gain <= 0)
        ports_.hint.ShowHint(kMinGainWarning, 5, kMinGainWarning);
    else
        ports_.hint.ShowHint(kMonitoringHint, 0, {});
    return 0;
}

int CPulseAnalysis::OnBaselineSpin(int delta) {
    SetBaseline(Baseline + (delta > 0 ? 1 : -1));
    return 0;
}

void CPulseAnalysis::WarnFailedChange(int value, int limit) {
    ports_.hint.ShowHint(value >= limit ? kWeakWaveWarning : kStrongWaveWarning, 5,
                         kMonitoringHint);
}

int CPulseAnalysis::AutoAdjustGain(const SampleRing& ring, bool is16Bit) {
    std::array<WaveSample, kGainBlock> block;
    ring.CopyFrom(ring.gainMark, block.data(), kGainBlock);
    // The minimum starts above both sample ranges, so the first sample replaces it.
    BlockLevels levels{0, 1024};
    for (WaveSample v : block) {
        levels.max = std::max<int>(levels.max, v);
        levels.min = std::min<int>(levels.min, v);
    }

    ports_.view.SetAmplitude(levels.Amp());
    pulseRate.CalculatePR(block.data(), kGainBlock);
    const float mean = pulseRate.HistoryMean();
    if (mean > 0) ports_.view.SetPulseRate(static_cast<int>(mean + 0.5));

    // Tested only now, so amplitude and pulse rate are shown even with automatic adjustment off.
    if (!ports_.controls.AutoAdjustChecked()) return 0;
    const GainDecision d = DecideGain(levels, is16Bit, {Gain, MaxGain, BaseAutoAdjust});
    if (d.inRange) return 0;
    // One setting moves per block; when both steps are nonzero the gain goes first and db is
    // dropped.
    if (d.dg != 0) {
        if (!SetGain(Gain + d.dg)) WarnFailedChange(Gain, MaxGain);
    } else if (d.db != 0) {
        if (!SetBaseline(Baseline + d.db)) WarnFailedChange(Baseline, MaxBase);
    }
    return -1;
}

bool CPulseAnalysis::CheckWaveQuality(const SampleRing& ring, bool is16Bit) {
    // The qualifier is needed: the plain name would find this member instead of the free function.
    return orv::CheckWaveQuality(ring, is16Bit, ports_.view);
}

}  // namespace orv
