#pragma once
// The pulse demo's analysis: pulse rate, automatic gain and the wave quality check, with the
// amplification and baseline settings and their spin handlers. The kestrow dialog holds one as
// a member and calls it from its receive handler, spins and buttons; the offline tool drives it
// the same way. Dialog's thread only: no call may run concurrently with another.
#include <string>
#include <string_view>

#include "platform/texts.h"
#include "pulse/analysis/blocks.h"
#include "pulse/analysis/dialog_ports.h"
#include "pulse/analysis/gain_rules.h"
#include "pulse/analysis/pulse_rate.h"
#include "wave/sample_ring.h"

namespace orv {

inline constexpr std::string_view kWeakWaveWarning =
    ORV_TEXT("orv", "波形偏弱，无法自动调整，请绷紧手腕或调整传感器位置或调紧腕带!");
inline constexpr std::string_view kStrongWaveWarning =
    ORV_TEXT("orv", "波形偏强，无法自动调整，请稍微放松手腕或调松腕带!");
inline constexpr std::string_view kMaxGainWarning =
    ORV_TEXT("orv", "放大倍数已调至最大，请绷紧手腕或调整传感器位置或调紧腕带以减小波形强度!");
inline constexpr std::string_view kMinGainWarning =
    ORV_TEXT("orv", "放大倍数已调至最小，请稍微放松手腕或调松腕带以减小波形强度!");
inline constexpr std::string_view kMonitoringHint = ORV_TEXT("orv", "监测过程中......");

// The parts of the dialog the analysis talks to; each must outlive the analysis.
struct AnalysisPorts {
    IPulseView& view;
    ICommandSender& sender;
    IAnalysisControls& controls;
    IHintLine& hint;
};

class CPulseAnalysis {
  public:
    // Only stores the references; nothing is called before the first operation.
    CPulseAnalysis(AnalysisPorts ports, std::string debugFilePath)
        : pulseRate(std::move(debugFilePath)), ports_(ports) {}

    CPulseRate pulseRate;  // reset by the start button

    int Gain = 3;                   // amplification step, 0..MaxGain
    int Baseline = 0;               // baseline step, 0..MaxBase
    int MaxGain = kDefaultMaxGain;  // parameters file, MAX_ZOOM
    int MaxBase = 0;                // MAX_BASE
    int BaseAutoAdjust = 0;         // BASE_AUTOADJUST

    // Clamps v into 0..MaxGain, sends command '4' (also when nothing changed) and shows Gain.
    // False when v lies beyond a limit that Gain already sits at.
    bool SetGain(int v);
    // The same for Baseline, 0..MaxBase, command '5'.
    bool SetBaseline(int v);

    // Spin 1005's delta-position notification: one step up or down, then a hint. Returns 0.
    int OnGainSpin(int delta);
    // Spin 1007: one baseline step; no hint. Returns 0.
    int OnBaselineSpin(int delta);

    // The step after every kGainBlock stored samples: shows the amplitude and pulse rate of the
    // block at ring.gainMark and, with automatic adjustment checked, moves the amplification (or
    // baseline) when the wave is too small, too large or clipped. 0: nothing judged necessary; -1:
    // the wave was out of range, whether or not a setting could change.
    int AutoAdjustGain(const SampleRing& ring, bool is16Bit);

    // The quality check of the analysis window (see wave_quality.h).
    bool CheckWaveQuality(const SampleRing& ring, bool is16Bit);

  private:
    void WarnFailedChange(int value, int limit);

    AnalysisPorts ports_;
};

}  // namespace orv
