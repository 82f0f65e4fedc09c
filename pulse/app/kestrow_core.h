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
#include "platform/prompts.h"
#include "pulse/analysis/pulse_analysis.h"
#include "pulse/app/control_states.h"
#include "pulse/app/hint_line.h"
#include "pulse/app/kestrow_settings.h"
#include "pulse/app/kestrow_view.h"
#include "pulse/app/record_file.h"
#include "pulse/link/comm_port.h"
#include "pulse/link/command_link.h"
#include "pulse/link/receive_pipeline.h"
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

class CKestrowCore : private IReceiveHost, private ICommandValues, private ICommandSender {
  public:
    explicit CKestrowCore(KestrowParts parts);
    ~CKestrowCore() override;
    CKestrowCore(const CKestrowCore&) = delete;
    CKestrowCore& operator=(const CKestrowCore&) = delete;

    // Start-up after the wave view exists: controls, filter, parameters, settings.
    void OnInitDialog();
    // kind 0: wrist series; anything else: the infrared finger clip.
    void ShowDeviceKind(int kind);
    void OnOpenClose();
    void OnSerialNo() { SendCommand(kCmdSerialNo); }
    void OnStart();
    void OnStop();
    void OnRecord();
    // A selection change of combo id by the user.
    void OnSelChange(int id);
    void OnGainSpin(int delta) { analysis.OnGainSpin(delta); }
    void OnBaselineSpin(int delta) { analysis.OnBaselineSpin(delta); }
    // The 50 ms timer: retry rule, hint line, then any report the receive path left.
    void OnTimer();
    // The port has something to say: bytes to decode, or the device went away.
    void OnCommEvent();
    // Shutdown: stop first when running, release the filter, close the port. Runs once.
    void OnDestroy();

    void SendCommand(std::uint8_t code) override { link.SendCommand(code); }
    int Running() const override { return controls.running; }
    void UpdateControls() override { controls.UpdateControls(view_, port_.IsOpen()); }

    CSensorDecoder decoder;
    CControlStates controls;
    CHintLine hint;
    CPulseAnalysis analysis;
    CCommandLink link;
    CReceivePipeline pipeline;
    CFilterBinding filter;
    CRecordFile recordFile;
    int recording = 0;
    int rateIndex = 0;
    std::string iniPath;

  private:
    // IReceiveHost
    void ShowSerialNumber(const std::string& text) override;
    void SetScale(float x, float y) override { wave_.SetScale(x, y); }
    void AddSamples(const WaveSample* v, int count) override { wave_.AddSamples(v, count); }
    void SetRunning(int running) override;
    bool FilterChecked() const override;
    bool AutoStopChecked() const override;
    void RecordSample(int sample) override;
    int AutoAdjustGain() override;
    int CheckWaveQuality() override;
    // ICommandValues
    int CommandValue(std::uint8_t code) const override;

    void ReadSettings();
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
    std::vector<std::pair<std::string, std::string>> reports_;
    std::array<std::uint8_t, 2048> input_{};
    bool destroyed_ = false;
};

}  // namespace orv
