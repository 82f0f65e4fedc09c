#pragma once
// In-memory stand-ins for the parts of the kestrow dialog that the analysis, the hint line and
// the control states talk to: they record every call so that tests can read what the user would
// have seen.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kestrow/kestrow_view.h"
#include "pulse/analysis/dialog_ports.h"

namespace orv::test {

class FakeView : public IPulseView {
  public:
    std::vector<bool> frozen;       // every SetFrozen flag
    std::vector<WaveSample> shown;  // the last SetSamples
    int setSamplesCalls = 0;
    std::vector<int> rates;       // every SetPulseRate
    std::vector<int> amplitudes;  // every SetAmplitude

    void SetFrozen(bool flag) override { frozen.push_back(flag); }
    void SetSamples(const WaveSample* s, int n) override {
        shown.assign(s, s + n);
        ++setSamplesCalls;
    }
    void SetPulseRate(int rate) override { rates.push_back(rate); }
    void SetAmplitude(int amplitude) override { amplitudes.push_back(amplitude); }
};

// Records each command with the value byte the dialog would send at that moment.
class FakeSender : public ICommandSender {
  public:
    struct Sent {
        char code;
        int value;
        bool operator==(const Sent&) const = default;
    };
    std::function<int(char)> valueOf = [](char) { return 0; };
    std::vector<Sent> sent;

    void SendCommand(std::uint8_t code) override {
        sent.push_back({static_cast<char>(code), valueOf(static_cast<char>(code))});
    }
};

// The dialog's controls as the core pushes them.
class FakeItems : public IKestrowView {
  public:
    std::map<int, bool> checked;
    std::map<int, std::string> texts;
    std::map<int, bool> visible;
    std::map<int, bool> enabled;
    std::map<int, int> selected;
    std::string caption;
    std::vector<std::string> log;  // "text <id> <text>", "show <id> <0|1>", in call order

    void CheckDlgButton(int id, bool on) override { checked[id] = on; }
    void SetCurSel(int id, int index) override { selected[id] = index; }
    void SetSpinRange(int, int, int) override {}
    void SetWindowText(std::string_view text) override { caption = text; }
    void SetDlgItemText(int id, std::string_view text) override {
        texts[id] = std::string(text);
        log.push_back("text " + std::to_string(id) + " " + std::string(text));
    }
    void ShowDlgItem(int id, bool show) override {
        visible[id] = show;
        log.push_back("show " + std::to_string(id) + " " + (show ? "1" : "0"));
    }
    void EnableDlgItem(int id, bool enable) override { enabled[id] = enable; }
};

// The automatic adjustment box and the gain and baseline fields; -1 until first shown.
class FakeControls : public IAnalysisControls {
  public:
    bool autoAdjust = false;
    int gainShown = -1;
    int baselineShown = -1;

    bool AutoAdjustChecked() const override { return autoAdjust; }
    void ShowGain(int gain) override { gainShown = gain; }
    void ShowBaseline(int baseline) override { baselineShown = baseline; }
};

class FakeHint : public IHintLine {
  public:
    struct Hint {
        std::string text;
        int blinks;
        std::string next;
        bool operator==(const Hint&) const = default;
    };
    std::vector<Hint> hints;

    void ShowHint(std::string_view text, int blinks, std::string_view next) override {
        hints.push_back({std::string(text), blinks, std::string(next)});
    }
};

}  // namespace orv::test
