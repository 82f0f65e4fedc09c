#pragma once
// What the pulse analysis needs of the rest of the pulse demo: the wave view, the command link,
// the dialog's controls and the hint line. The kestrow dialog implements these (forwarding to its
// wave view, serial line and widgets); the offline tool and the tests implement them in memory.
// Every call comes from the dialog's thread.
#include <cstdint>
#include <string_view>

#include "wave/sample_ring.h"

namespace orv {

// The wave view's analysis operations (the pulse layout of the wave view window).
class IPulseView {
  public:
    virtual ~IPulseView() = default;
    // True: live samples are ignored and the view shows what SetSamples gave it.
    virtual void SetFrozen(bool frozen) = 0;
    // Shows count samples from the left edge (as many as fit); the view keeps its own copy.
    virtual void SetSamples(const WaveSample* samples, int count) = 0;
    virtual void SetPulseRate(int rate) = 0;
    virtual void SetAmplitude(int amplitude) = 0;
};

// The sensor command link. A command's value byte ('4': Gain, '5': Baseline) is read by the
// sender from the analysis' fields at the moment of sending, so a retry sends the current value.
class ICommandSender {
  public:
    virtual ~ICommandSender() = default;
    virtual void SendCommand(std::uint8_t code) = 0;
};

// The dialog's controls the analysis uses, by what they mean. The box is read at the moment of
// use.
class IAnalysisControls {
  public:
    virtual ~IAnalysisControls() = default;
    // The automatic adjustment box ("自动调整(示例)") is checked.
    virtual bool AutoAdjustChecked() const = 0;
    // Shows the amplification step, and the baseline step (hidden in the dialog's layout).
    virtual void ShowGain(int gain) = 0;
    virtual void ShowBaseline(int baseline) = 0;
};

// The hint line: text, blink count and the follow-up text shown after the blinking.
class IHintLine {
  public:
    virtual ~IHintLine() = default;
    virtual void ShowHint(std::string_view text, int blinks, std::string_view next) = 0;
};

}  // namespace orv
