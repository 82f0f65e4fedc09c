#include "kestrow/kestrow_core.h"

#include <algorithm>
#include <limits>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/texts.h"

namespace orv {

CKestrowCore::CKestrowCore(KestrowParts parts)
    : view_(parts.view),
      wave_(parts.wave),
      port_(parts.port),
      prompts_(parts.prompts),
      paths_(std::move(parts.paths)),
      hint_(view_),
      choice_(wave_),
      analysis_(AnalysisPorts{choice_, *this, *this, hint_}, paths_.debugPath),
      link_(decoder_, port_, *this),
      pipeline_(ReceiveParts{decoder_, analysis_, *this, *this}) {}

CKestrowCore::~CKestrowCore() = default;

namespace {

int ListCount(int id) {
    const ControlEntry* list = FindControl(KestrowControls(), id);
    return list ? static_cast<int>(ListEntries(*list).size()) : 0;
}

}  // namespace

std::string_view CKestrowCore::RobustRateItemText() { return Tr(kMenuRobustRate); }
std::string_view CKestrowCore::HrvItemText() { return Tr(kMenuHrv); }

void CKestrowCore::ShowText(int id, std::string_view text) { view_.SetDlgItemText(id, Tr(text)); }

void CKestrowCore::Choose(int id, int index) {
    if (index < 0 || index >= ListCount(id)) index = -1;
    view_.SetCurSel(id, index);
    if (id == IDC_PORT) portIndex_ = index;
    if (id == IDC_BAUD) {
        const std::vector<std::string_view> entries =
            ListEntries(*FindControl(KestrowControls(), IDC_BAUD));
        baudText_ = index < 0 ? "" : entries[static_cast<size_t>(index)];
    }
}

void CKestrowCore::OnInitDialog() {
    hint_.ShowHint("", 0, "");
    for (int id : {IDC_PORT, IDC_BAUD, IDC_RATE}) Choose(id, 0);
    view_.SetDlgItemText(IDC_BASELINE, std::to_string(analysis_.Baseline));
    view_.SetDlgItemText(IDC_GAIN, std::to_string(analysis_.Gain));
    // The ranges take the limits as they are now; the parameters file is read below.
    view_.SetSpinRange(IDC_GAIN_SPIN, 0, analysis_.MaxGain);
    view_.SetSpinRange(IDC_BASELINE_SPIN, 0, analysis_.MaxBase);
    ShowText(IDC_PIC_CAPTION, kPicCaptionWrist);
    view_.ShowDlgItem(IDC_FINGER_PIC, false);
    filter_.Bind(paths_.dir);
    pipeline_.SetWaveFilter(filter_.pfnWaveFilter);
    view_.EnableDlgItem(IDC_FILTER, filter_.IsBound());
    ReadSettings();
}

// Settings files are outside input: a value that no control could have stored (an index the
// list lacks, a limit that is no byte, text, a number beyond 32 bits) counts as absent.
void CKestrowCore::ReadSettings() {
    const std::string& params = paths_.paramsPath;
    analysis_.MaxGain =
        GetProfileIntInRange(kSecParameters, kKeyMaxZoom, kDefaultMaxGain, 0, kLimitMax, params);
    analysis_.MaxBase =
        GetProfileIntInRange(kSecParameters, kKeyMaxBase, kDefaultMaxBase, 0, kLimitMax, params);
    analysis_.BaseAutoAdjust = GetProfileIntInRange(
        kSecParameters, kKeyBaseAutoAdjust, kDefaultBaseAutoAdjust, std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max(), params);
    UpdateControls();
    iniPath_ = paths_.iniPath;
    const auto listIndex = [this](const char* section, const char* key, int defaultIndex, int id) {
        return GetProfileIntInRange(section, key, defaultIndex, 0, ListCount(id) - 1, iniPath_);
    };
    const int kind = listIndex(kSecDev, kKeyNum, kDefaultDeviceKind, IDC_DEVICE);
    Choose(IDC_DEVICE, kind);
    ShowDeviceKind(kind);
    Choose(IDC_PORT, listIndex(kSecCom, kKeyPort, kDefaultPortIndex, IDC_PORT));
    Choose(IDC_BAUD, listIndex(kSecCom, kKeyBaud, kDefaultBaudIndex, IDC_BAUD));
    choice_.SetRobust(
        GetProfileIntInRange(kSecDisplay, kKeyRobustRate, kDefaultRobustRate, 0, 1, iniPath_) == 1);
    pipeline_.UseHrv(GetProfileIntInRange(kSecDisplay, kKeyHrv, kDefaultHrv, 0, 1, iniPath_) == 1);
}

void CKestrowCore::OnRobustRate(bool on) {
    choice_.SetRobust(on);
    WriteSetting(kSecDisplay, kKeyRobustRate, on ? "1" : "0");
}

void CKestrowCore::WriteSetting(const char* section, const char* key, const std::string& value) {
    const Status st = WritePrivateProfileString(section, key, value, iniPath_);
    if (st || settingsFailureTold_) return;
    settingsFailureTold_ = true;
    Report(kMsgSettingsNotSaved, st.message());
}

void CKestrowCore::OnHrv(bool on) {
    pipeline_.UseHrv(on);
    WritePrivateProfileString(kSecDisplay, kKeyHrv, on ? "1" : "0", iniPath_);
}

void CKestrowCore::ShowDeviceKind(int kind) {
    const bool wrist = kind == 0;
    if (wristShown_ == wrist) return;
    wristShown_ = wrist;
    ShowText(IDC_PIC_CAPTION, wrist ? kPicCaptionWrist : kPicCaptionFinger);
    view_.ShowDlgItem(IDC_WRIST_PIC, wrist);
    view_.ShowDlgItem(IDC_FINGER_PIC, !wrist);
    ShowText(IDC_INSTRUCTIONS, wrist ? kInstructionsWrist : kInstructionsFinger);
    view_.SetWindowText(Tr(wrist ? kCaptionWrist : kCaptionFinger));
}

void CKestrowCore::UpdateControls() {
    CControlStates::UpdateControls(view_, port_.IsOpen(), pipeline_.Running());
}

void CKestrowCore::OnOpenClose() {
    pipeline_.SetRunning(false);
    if (port_.IsOpen()) {
        port_.Close();
        ShowText(IDC_OPEN, kTextOpen);
        UpdateControls();
        return;
    }
    if (portIndex_ < 0) {
        prompts_.MessageBox(kMsgChoosePort);
        return;
    }
    if (link_.OpenCommPort(portIndex_ + 1, baudText_, prompts_)) {
        ShowText(IDC_OPEN, kTextClose);
    } else if (!link_.openError().ok()) {
        // The port itself refused (missing, in use): nothing changed, so nothing to update.
        prompts_.MessageBoxDetail(kMsgOpenFailed, link_.openError().message());
        return;
    } else {
        prompts_.MessageBox(kMsgOpenFailed);
    }
    UpdateControls();
}

void CKestrowCore::OnStart() {
    pipeline_.ResetSpikeFilter();
    analysis_.pulseRate.Reset();
    wave_.SetFrozen(false);
    SendCommand(kCmdStart);
    hint_.ShowHint(kHintStarting, 5, kMonitoringHint);
}

void CKestrowCore::OnStop() {
    pipeline_.CheckWaveQuality();
    SendCommand(kCmdStop);
    hint_.ShowHint(kHintStopped, 0, "");
    if (recording_) EndRecording();
}

void CKestrowCore::EndRecording() {
    recordFile_.Close();
    recording_ = false;
    view_.CheckDlgButton(IDC_RECORD, false);
}

void CKestrowCore::OnRecordClicked(bool on) {
    recording_ = on;
    view_.CheckDlgButton(IDC_RECORD, on);
    if (!recording_) {
        recordFile_.Close();
        return;
    }
    // A click while the prompt is up (its loop runs the dialog) asks for no second file.
    if (recordFile_.IsOpen() || choosingFile_) return;
    ChooseRecordFile();
}

// The samples decoded while the user chooses the file are its first lines: an automatic stop,
// the stop button or a lost port under the prompt must not leave an empty recording.
void CKestrowCore::ChooseRecordFile() {
    choosingFile_ = true;
    held_.clear();
    heldOverflow_ = false;
    const CRecordFile::Outcome outcome = recordFile_.CreateNew(prompts_);
    choosingFile_ = false;
    if (outcome == CRecordFile::Outcome::Failed) {
        held_.clear();
        // Leaving the box checked would look like a recording while nothing is kept.
        EndRecording();
        prompts_.MessageBoxDetail(kMsgRecordCreateFailed, recordFile_.error().message());
        return;
    }
    if (outcome == CRecordFile::Outcome::Opened) WriteHeldSamples();
    held_.clear();
    held_.shrink_to_fit();
    // Ended under the prompt: the file keeps what came until then.
    if (!recording_) recordFile_.Close();
}

void CKestrowCore::WriteHeldSamples() {
    for (const std::uint16_t sample : held_) {
        if (!recordFile_.WriteSample(sample)) {
            RecordWriteFailed();
            return;
        }
    }
    if (heldOverflow_) Report(kMsgRecordHeldOverflow, "");
}

void CKestrowCore::OnFilterClicked(bool on) { pipeline_.UseFilter(on); }

void CKestrowCore::OnSelChange(int id, int sel) {
    Choose(id, sel);
    switch (id) {
        case IDC_BAUD:
            WriteSetting(kSecCom, kKeyBaud, std::to_string(sel));
            break;
        case IDC_PORT:
            WriteSetting(kSecCom, kKeyPort, std::to_string(sel));
            break;
        case IDC_DEVICE:
            ShowDeviceKind(sel);
            WriteSetting(kSecDev, kKeyNum, std::to_string(sel));
            break;
        case IDC_RATE:
            rateIndex_ = sel;
            if (sel >= 0 && sel < static_cast<int>(kSampleRatesHz.size()))
                pipeline_.SetSampleRate(kSampleRatesHz[static_cast<size_t>(sel)]);
            SendCommand(kCmdRate);
            break;
        default:
            break;
    }
}

void CKestrowCore::OnTimer() {
    const Tick now = GetTickCount();
    // Reads come at the screen's pace and a busy machine delays them further: a reply that
    // already waits is taken before the retry rule counts its command unanswered, or the
    // repeated command's second reply would be read as two samples.
    if (decoder_.pendingCmd != 0) ReadWaiting();
    if (link_.RetryTick(now) == CCommandLink::TickAction::NoDevice)
        hint_.ShowHint(kMsgNoDevice, 0, "");
    hint_.HintTick(now);
    auto reports = std::move(reports_);
    reports_.clear();
    for (const auto& [text, detail] : reports) prompts_.MessageBoxDetail(text, detail);
}

bool CKestrowCore::TimerNeeded() const {
    return decoder_.pendingCmd != 0 || hint_.blinkCount != 0 || !reports_.empty();
}

int CKestrowCore::OnCommEvent() {
    ReadWaiting();
    return port_.IsOpen() ? kReadPaceMs : -1;
}

void CKestrowCore::ReadWaiting() {
    const CommEvent event = port_.PollEvent();
    if (event == CommEvent::HangUp) {
        PortLost();
        return;
    }
    if (event != CommEvent::DataReceived) return;
    // Everything waiting is taken in this one wake-up, a buffer at a time.
    const int room = static_cast<int>(input_.size());
    for (int n = port_.InBufferCount(); n > 0; n = port_.InBufferCount()) {
        const int got = port_.Input(input_.data(), std::min(n, room));
        if (got <= 0) return;
        pipeline_.ReceiveBytes(input_.data(), got);
        if (got < room || !port_.IsOpen()) return;
    }
}

void CKestrowCore::PortLost() {
    // A pulled adapter or an ended simulator: close as the button does, leave a measurement
    // (running, or started and waiting for its follow-up text) as the stop button leaves it,
    // and say so. The hint line must not go on claiming that the monitoring runs.
    const bool monitoringPending = hint_.blinkCount != 0 && hint_.nextHint == kMonitoringHint;
    const bool measuring =
        pipeline_.Running() || monitoringPending || hint_.Text() == kMonitoringHint;
    pipeline_.SetRunning(false);
    port_.Close();
    ShowText(IDC_OPEN, kTextOpen);
    UpdateControls();
    if (measuring) {
        hint_.ShowHint(kHintStopped, 0, "");
        view_.ShowDlgItem(IDC_HINT, true);  // the pull may come while a blink hides the line
    }
    if (recording_) EndRecording();
    Report(kMsgPortGone, "");
}

void CKestrowCore::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (pipeline_.Running()) OnStop();
    if (recording_) EndRecording();
    // The samples already handed to the recording's writer reach the file before the program
    // ends; a file that takes longer (a stalled pipe) is given up.
    recordFile_.Finish(kRecordFinishMs);
    pipeline_.SetWaveFilter(nullptr);
    filter_.Release();
    port_.Close();
}

void CKestrowCore::Report(std::string text, std::string detail) {
    reports_.emplace_back(std::move(text), std::move(detail));
}

void CKestrowCore::OnSerialNumber(const std::string& text, bool wide) {
    view_.SetDlgItemText(IDC_SERIAL, text);
    wave_.SetScale(1.0f, wide ? 0.5f : 1.0f);
}

void CKestrowCore::OnRunning(bool) { UpdateControls(); }

void CKestrowCore::OnRecordSample(int sample) {
    if (!recording_) return;
    if (choosingFile_) {
        if (held_.size() < kHeldMax)
            held_.push_back(static_cast<std::uint16_t>(sample));
        else
            heldOverflow_ = true;
        return;
    }
    if (!recordFile_.WriteSample(sample)) RecordWriteFailed();
}

// The file closed itself; decoding goes on, the user hears of it once.
void CKestrowCore::RecordWriteFailed() {
    recording_ = false;
    view_.CheckDlgButton(IDC_RECORD, false);
    Report(kMsgRecordWriteFailed, recordFile_.error().message());
}

void CKestrowCore::ShowGain(int gain) { view_.SetDlgItemText(IDC_GAIN, std::to_string(gain)); }

void CKestrowCore::ShowBaseline(int baseline) {
    view_.SetDlgItemText(IDC_BASELINE, std::to_string(baseline));
}

int CKestrowCore::CommandValue(std::uint8_t code) const {
    if (code == kCmdGain) return analysis_.Gain;
    if (code == kCmdBaseline) return analysis_.Baseline;
    return rateIndex_;
}

}  // namespace orv
