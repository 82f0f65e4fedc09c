#pragma once
// Everything of the pulse demo dialog but its widgets: the sensor link, the receive pipeline,
// the analysis, the hint line and control states, recording, the filter and the settings files.
// It owns every state the dialog shows (the check boxes, the lists' choices, the hint's text,
// sampling) and pushes it, translated, to the view; the Qt and the Win32 dialogs forward the
// user's events here (the tables after the class) and never have it read a control back.
// Tests drive it with a fake port, view and clock.
// GUI thread only: every handler runs on the dialog's thread, one after the other.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/filter_binding.h"
#include "kestrow/control_ids.h"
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

class CKestrowCore : private IReceiveOutput,
                     private ICommandValues,
                     private ICommandSender,
                     private IAnalysisControls {
  public:
    // The pause after each read: a steady stream is taken about once per refresh of the wave
    // view (33 ms), so its samples are painted at once and the program wakes ~32 times a second
    // instead of for every byte. A little shorter than the view's interval: were it as long, a
    // flush between two reads would leave the view's timer firing just before every later read,
    // and each read's samples would wait a whole interval for the next (a median delay from the
    // line to the screen of 38-51 ms instead of 14-16). Replies wait at most this long, far
    // within their 400 ms.
    static constexpr int kReadPaceMs = 30;
    // The dialog's timer: command retries, the hint line's blinking, waiting reports.
    static constexpr int kTickMs = 50;
    // How long the end of the program waits for the recording's last samples to be written.
    static constexpr int kRecordFinishMs = 2000;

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
    // The check boxes as the user left them: recording, the software filter, the automatic
    // stop and the automatic adjustment ("自动调整(示例)").
    void OnRecordClicked(bool on);
    void OnFilterClicked(bool on);
    void OnAutoStopClicked(bool on) { pipeline_.UseAutoStop(on); }
    void OnAutoAdjustClicked(bool on) { autoAdjust_ = on; }
    // The user chose entry index of list id.
    void OnSelChange(int id, int index);
    // The text of the baud box changed (typed, or an entry chosen).
    void OnBaudText(std::string_view text) { baudText_ = text; }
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
    // The menu item "心率变异性": the wave view shows RMSSD and SDNN of the last minute ("--"
    // while it is not trusted); the choice is stored in the settings file.
    void OnHrv(bool on);
    // The same for this run only, the settings file untouched (kestrow-headless --hrv).
    void UseHrv(bool on) { pipeline_.UseHrv(on); }
    bool HrvChosen() const { return pipeline_.liveHrv().On(); }

    bool Running() const { return pipeline_.Running(); }
    // The system-menu item's text.
    static std::string_view RobustRateItemText();
    static std::string_view HrvItemText();

    // What tests and the headless driver read; the open wait of the link is theirs to set.
    CCommandLink& Link() { return link_; }
    const CSensorDecoder& decoder() const { return decoder_; }
    const CPulseAnalysis& analysis() const { return analysis_; }
    const CPulseRateChoice& pulseRateChoice() const { return choice_; }
    const CReceivePipeline& pipeline() const { return pipeline_; }
    const CRecordFile& recordFile() const { return recordFile_; }
    CRecordFile& recordFile() { return recordFile_; }
    bool recording() const { return recording_; }

  private:
    // ICommandSender
    void SendCommand(std::uint8_t code) override { link_.SendCommand(code); }
    // IReceiveOutput
    void OnSamples(const WaveSample* v, int count) override { wave_.AddSamples(v, count); }
    void OnRecordSample(int sample) override;
    void OnSerialNumber(const std::string& text, bool wide) override;
    void OnRunning(bool running) override;
    void OnWindowRejected() override { UpdateControls(); }
    void OnRobustRate(const WindowRate& rate) override { choice_.ShowRobustRate(rate); }
    void OnHrv(const HrvText& text) override { wave_.SetHrv(text); }
    // IAnalysisControls
    bool AutoAdjustChecked() const override { return autoAdjust_; }
    void ShowGain(int gain) override;
    void ShowBaseline(int baseline) override;
    // ICommandValues
    int CommandValue(std::uint8_t code) const override;

    void UpdateControls();
    // A list's choice, shown; the baud box's text follows its choice.
    void Choose(int id, int index);
    // A text of the dialog's own, in the user's language.
    void ShowText(int id, std::string_view text);
    void ReadSettings();
    // Writes one setting; the first failure is reported, with its reason.
    void WriteSetting(const char* section, const char* key, const std::string& value);
    void ReadWaiting();
    void ChooseRecordFile();
    // Hands the samples held while the prompt was up to the file chosen.
    void WriteHeldSamples();
    void RecordWriteFailed();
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
    CHintLine hint_;
    CPulseRateChoice choice_;  // between the analysis and the wave view
    CPulseAnalysis analysis_;
    CCommandLink link_;
    CReceivePipeline pipeline_;
    CFilterBinding filter_;
    CRecordFile recordFile_;
    bool recording_ = false;
    // The record file's prompt is up. Its own event loop goes on decoding; what it decodes is
    // held for the file chosen: at most what the recording's writer takes in one go (lines of
    // at most 6 bytes, with room to spare), about 40 minutes at 200 samples a second.
    static constexpr std::size_t kHeldMax = CRecordFile::kBufferBytes / 8;
    bool choosingFile_ = false;
    std::vector<std::uint16_t> held_;
    bool heldOverflow_ = false;
    bool autoAdjust_ = false;
    int portIndex_ = -1;
    std::string baudText_;
    std::optional<bool> wristShown_;  // what the pictures and texts show; none before the first
    int rateIndex_ = 0;
    std::string iniPath_;
    bool settingsFailureTold_ = false;
    std::vector<std::pair<std::string, std::string>> reports_;
    std::array<std::uint8_t, 2048> input_{};
    bool destroyed_ = false;
};

// Which control calls which handler, for both front ends. The exit button is the front end's.
struct KestrowButton {
    int id;
    void (CKestrowCore::*handler)();
};
struct KestrowCheckBox {
    int id;
    void (CKestrowCore::*handler)(bool checked);
};
struct KestrowSpin {
    int id;
    void (CKestrowCore::*handler)(int delta);
};
inline constexpr KestrowButton kKestrowButtons[] = {
    {IDC_OPEN, &CKestrowCore::OnOpenClose},
    {IDC_SERIAL_BTN, &CKestrowCore::OnSerialNo},
    {IDC_START, &CKestrowCore::OnStart},
    {IDC_STOP, &CKestrowCore::OnStop},
};
inline constexpr KestrowCheckBox kKestrowCheckBoxes[] = {
    {IDC_RECORD, &CKestrowCore::OnRecordClicked},
    {IDC_FILTER, &CKestrowCore::OnFilterClicked},
    {IDC_AUTO_STOP, &CKestrowCore::OnAutoStopClicked},
    {IDC_AUTO_GAIN, &CKestrowCore::OnAutoAdjustClicked},
};
inline constexpr KestrowSpin kKestrowSpins[] = {
    {IDC_GAIN_SPIN, &CKestrowCore::OnGainSpin},
    {IDC_BASELINE_SPIN, &CKestrowCore::OnBaselineSpin},
};
// Lists whose choice goes to OnSelChange.
inline constexpr int kKestrowLists[] = {IDC_BAUD, IDC_PORT, IDC_DEVICE, IDC_RATE};

}  // namespace orv
