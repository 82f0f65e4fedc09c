#pragma once
// What the pulse analysis needs of the rest of the pulse demo: the wave view, the command link,
// the dialog's controls and the hint line. The kestrow dialog implements these (forwarding to its
// wave view, serial line and widgets); the offline tool and the tests implement them in memory.
// Every call comes from the dialog's thread.
#include <cstdint>
#include <string_view>

#include "wave/sample_ring.h"

namespace orv {

// Dialog control ids the analysis touches.
inline constexpr int kIdGainEdit = 1004;         // shows Gain
inline constexpr int kIdBaselineEdit = 1006;     // shows Baseline (hidden in the layout)
inline constexpr int kIdAutoAdjustCheck = 1020;  // "自动调整(示例)"

// The wave view's analysis operations (the pulse layout of the wave view window).
class IPulseView {
  public:
    virtual ~IPulseView() = default;
    // Nonzero: live samples are ignored and the view shows what SetSamples gave it.
    virtual void SetFrozen(int flag) = 0;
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

// The dialog's controls by resource id. Check boxes are read at the moment of use.
class IDialogItems {
  public:
    virtual ~IDialogItems() = default;
    virtual bool IsDlgButtonChecked(int id) const = 0;
    virtual void SetDlgItemText(int id, std::string_view text) = 0;
    virtual void ShowDlgItem(int id, bool show) = 0;
    virtual void EnableDlgItem(int id, bool enable) = 0;
};

// The hint line: text, blink count and the follow-up text shown after the blinking.
class IHintLine {
  public:
    virtual ~IHintLine() = default;
    virtual void ShowHint(std::string_view text, int blinks, std::string_view next) = 0;
};

}  // namespace orv
