#pragma once
// Everything of the pulse demo dialog but its widgets: the sensor link, the receive pipeline,
// the analysis, the hint line and control states, recording, the filter and the settings files.
// The Qt dialog forwards its events here; tests drive it with a fake port, view and clock.
// GUI thread only: every handler runs on the dialog's thread, one after the other.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filter/filter_binding.h"
#include "kestrow/control_states.h"
#include "kestrow/hint_line.h"
#include "kestrow/kestrow_settings.h"
#include "kestrow/kestrow_view.h"
#include "kestrow/pulse_rate_choice.h"
#include "kestrow/receive_pipeline.h"
#include "kestrow/record_file.h"
#include "platform/prompts.h"
#include "pulse/analysis/pulse_analysis.h"
#include "pulse/link/comm_port.h"
#include "pulse/link/command_link.h"
#include "pulse/link/sensor_decoder.h"

namespace orv {

// The parts the core talks to; each must outlive it.
struct KestrowParts {
    IKestrowView& view;
    IKestrowWave& wave;
    ICommPort& port;
    IPrompts& prompts;
    KestrowPaths paths;
};

class CKestrowCore : private IReceiveHost,
                     private ICommandValues,
                     private ICommandSender,
                     private IAnalysisControls {
  public:
    // The pause after each read: a steady stream is taken once per refresh of the wave view
    // (33 ms), so its samples are painted at once and the program wakes ~30 times a second
    // instead of for every byte. Replies wait at most this long, far within their 400 ms.
    static constexpr int kReadPaceMs = 33;

    explicit CKestrowCore(KestrowParts parts);
    ~CKestrowCore() override;
    CKestrowCore(const CKestrowCore&) = delete;
    CKestrowCore& operator=(const CKestrowCore&) = delete;

    // Start-up after the wave view exists: controls, filter, parameters, settings.
    void OnInitDialog();
    // kind 0: wrist series; anything else: the infrared finger clip.
    void ShowDeviceKind(int kind);
    void OnOpenClose();
    void OnSerialNo() { link_.SendCommand(kCmdSerialNo); }
    void OnStart();
    void OnStop();
    void OnRecord();
    // A selection change of combo id by the user.
    void OnSelChange(int id);
    void OnGainSpin(int delta) { analysis_.OnGainSpin(delta); }
    void OnBaselineSpin(int delta) { analysis_.OnBaselineSpin(delta); }
    // The 50 ms timer: retry rule, hint line, then any report the receive path left.
    void OnTimer();
    // Whether the timer has anything to do: a command waits for its reply, the hint line blinks
    // or waits for its follow-up text, or a report waits. Otherwise it need not wake the program.
    bool TimerNeeded() const;
    // The port has something to say: bytes to decode, or the device went away. Returns how many
    // milliseconds the port stays unwatched before the next read, -1 once it is closed.
    int OnCommEvent();
    // Shutdown: stop first when running, release the filter, close the port. Runs once.
    void OnDestroy();
    // The menu item "稳健脉率": the PR text shows the robust estimate ("--" while it is not
    // trusted) instead of the analysis' figure; the choice is stored in the settings file.
    void OnRobustRate(bool on);
    // The same for this run only, the settings file untouched (kestrow-headless --robust).
    void UseRobustRate(bool on) { choice_.SetRobust(on); }
    bool RobustRateChosen() const { return choice_.Robust(); }

    int Running() const override { return controls_.running; }

    // What tests and the headless driver read; the open wait of the link is theirs to set.
    CCommandLink& Link() { return link_; }
    const CSensorDecoder& decoder() const { return decoder_; }
    const CPulseAnalysis& analysis() const { return analysis_; }
    const CPulseRateChoice& pulseRateChoice() const { return choice_; }
    const CReceivePipeline& pipeline() const { return pipeline_; }
    const CRecordFile& recordFile() const { return recordFile_; }
    int recording() const { return recording_; }

  private:
    // ICommandSender
    void SendCommand(std::uint8_t code) override { link_.SendCommand(code); }
    // IReceiveHost
    void ShowSerialNumber(const std::string& text) override;
    void SetRunning(int running) override;
    void UpdateControls() override { controls_.UpdateControls(view_, port_.IsOpen()); }
    bool FilterChecked() const override;
    bool AutoStopChecked() const override;
    void RecordSample(int sample) override;
    void ShowRobustRate(const WindowRate& rate) override { choice_.ShowRobustRate(rate); }
    // IAnalysisControls
    bool AutoAdjustChecked() const override;
    void ShowGain(int gain) override;
    void ShowBaseline(int baseline) override;
    // ICommandValues
    int CommandValue(std::uint8_t code) const override;

    void ReadSettings();
    void ReadWaiting();
    void EndRecording();
    void PortLost();
    // Reports found inside the receive handler wait for the next timer tick, so that no
    // message box runs its own event loop in the middle of decoding.
    void Report(std::string text, std::string detail);

    IKestrowView& view_;
    IKestrowWave& wave_;
    ICommPort& port_;
    IPrompts& prompts_;
    KestrowPaths paths_;
    CSensorDecoder decoder_;
    CControlStates controls_;
    CHintLine hint_;
    CPulseRateChoice choice_;  // between the analysis and the wave view
    CPulseAnalysis analysis_;
    CCommandLink link_;
    CReceivePipeline pipeline_;
    CFilterBinding filter_;
    CRecordFile recordFile_;
    int recording_ = 0;
    int rateIndex_ = 0;
    std::string iniPath_;
    std::vector<std::pair<std::string, std::string>> reports_;
    std::array<std::uint8_t, 2048> input_{};
    bool destroyed_ = false;
};

}  // namespace orv
