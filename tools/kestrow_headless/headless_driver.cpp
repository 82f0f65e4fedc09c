#include "tools/kestrow_headless/headless_driver.h"

#include <cstdio>

#include "kestrow/control_ids.h"
#include "wave/pulse_rate_text.h"

namespace orv {
namespace {

void Check(IHeadlessDialog& dlg, int id) {
    if (!dlg.IsChecked(id)) dlg.Click(id);
}

HeadlessResult Fail(HeadlessResult r, std::string what) {
    r.error = std::move(what);
    return r;
}

// "72.3 (trusted)", "51.0 (not trusted)" or "none" (fewer than two beats in the window).
std::string RobustLine(const WindowRate& r) {
    if (r.bpm <= 0) return "none";
    char line[48];
    std::snprintf(line, sizeof line, "%.1f (%s)", r.bpm, r.confident ? "trusted" : "not trusted");
    return line;
}

// The wave view's PR text as the dialog shows it: "PR: 72", "PR: --" or "(none)".
std::string PrText(int shown) {
    if (shown == kPulseRateUnsure) return "PR: --";
    if (shown == 0) return "(none)";
    return "PR: " + std::to_string(shown);
}

// How long a late prompt stays up at most, waiting for the automatic stop.
constexpr int kPromptMs = 30000;

// Recording switched on while sampling runs, its prompt answered after the automatic stop; then
// a second run, which must start, sample and stop by itself as the first did.
bool RecordLateThenRunAgain(IHeadlessDialog& dlg, const HeadlessPlan& plan,
                            CConsolePrompts& prompts, HeadlessResult& r) {
    CKestrowCore& core = dlg.Core();
    dlg.WaitFor([] { return false; }, 1000);
    prompts.beforeAnswer = [&] {
        r.stopUnderPrompt = dlg.WaitInPrompt([&] { return !core.Running(); }, kPromptMs);
        dlg.WaitInPrompt([] { return false; }, 500);
    };
    dlg.Click(IDC_RECORD);
    prompts.beforeAnswer = nullptr;
    if (!dlg.WaitFor([&] { return !core.Running(); }, plan.timeoutMs)) return false;
    dlg.WaitFor([&] { return core.decoder().pendingCmd == 0; }, 2000);
    dlg.Click(IDC_START);
    r.secondRun = dlg.WaitFor([&] { return core.Running(); }, 5000) &&
                  dlg.WaitFor([&] { return !core.Running(); }, plan.timeoutMs);
    return true;
}

// The wave view's HRV texts as the dialog shows them: "RMSSD: 35  SDNN: 44", "RMSSD: --  SDNN: --"
// or "(none)".
std::string HrvLine(const HrvText& t) {
    if (t.state == HrvText::State::Hidden) return "(none)";
    if (t.state == HrvText::State::Unsure) return "RMSSD: --  SDNN: --";
    return "RMSSD: " + std::to_string(t.rmssdMs) + "  SDNN: " + std::to_string(t.sdnnMs);
}

// "RMSSD 35.2 ms, SDNN 44.0 ms (58 of 60 intervals normal)", "not trusted (...)" or "off".
std::string HrvFiguresLine(const HeadlessResult& r) {
    if (r.hrvShown.state == HrvText::State::Hidden) return "off";
    char line[96];
    if (r.hrv.trusted)
        std::snprintf(line, sizeof line, "RMSSD %.1f ms, SDNN %.1f ms (%d of %d intervals normal)",
                      r.hrv.rmssdMs, r.hrv.sdnnMs, r.hrv.nn, r.hrv.intervals);
    else
        std::snprintf(line, sizeof line, "not trusted (%d of %d intervals normal)", r.hrv.nn,
                      r.hrv.intervals);
    return line;
}

// Waits for the end of sampling: the automatic stop, or with HRV its trusted figures, then stop.
bool WaitForTheEnd(IHeadlessDialog& dlg, const HeadlessPlan& plan) {
    CKestrowCore& core = dlg.Core();
    if (!plan.hrv) return dlg.WaitFor([&] { return !core.Running(); }, plan.timeoutMs);
    const auto shown = [&] {
        return core.pipeline().liveHrv().Text().state == HrvText::State::Shown;
    };
    if (!dlg.WaitFor(shown, plan.timeoutMs)) return false;
    dlg.Click(IDC_STOP);
    return dlg.WaitFor([&] { return !core.Running(); }, 5000);
}

}  // namespace

HeadlessResult RunHeadless(IHeadlessDialog& dlg, const CWatchedPort& port, const HeadlessPlan& plan,
                           CConsolePrompts* prompts) {
    HeadlessResult r;
    dlg.Select(IDC_PORT, plan.com - 1);
    dlg.Click(IDC_OPEN);
    if (!port.IsOpen()) return Fail(r, "COM" + std::to_string(plan.com) + " did not open");
    if (!dlg.WaitFor([&] { return !dlg.ItemText(IDC_SERIAL).empty(); }, 5000))
        return Fail(r, "no serial number from the sensor");
    r.serial = dlg.ItemText(IDC_SERIAL);
    Check(dlg, IDC_AUTO_GAIN);
    if (!plan.hrv) Check(dlg, IDC_AUTO_STOP);
    CKestrowCore& core = dlg.Core();
    if (plan.robust) core.UseRobustRate(true);
    if (plan.hrv) core.UseHrv(true);
    if (plan.record && !plan.recordLate) {
        // The box is usable only while sampling; turning it on first keeps the first samples.
        core.OnRecordClicked(true);
    }
    dlg.Click(IDC_START);
    if (!dlg.WaitFor([&] { return core.Running(); }, 5000))
        return Fail(r, "sampling did not start");
    if (plan.recordLate && prompts != nullptr) {
        if (!RecordLateThenRunAgain(dlg, plan, *prompts, r))
            return Fail(r, "no automatic stop in time");
    } else if (!WaitForTheEnd(dlg, plan)) {
        return Fail(r, plan.hrv ? "no trusted heart-rate variability in time"
                                : "no automatic stop in time");
    }
    // The sensor's answer to the stop ends the stream; let its last samples in.
    dlg.WaitFor([&] { return core.decoder().pendingCmd == 0; }, 2000);
    dlg.WaitFor([] { return false; }, 300);
    const WaveSweep wave = dlg.WaveSnapshot();
    r.pulseRate = core.pulseRateChoice().AnalysisRate();
    r.shownRate = wave.pulseRate;
    r.robust = core.pipeline().robustRate().Figure();
    r.amplitude = wave.amplitude;
    r.stopSent = port.Sent('3');
    r.gain = core.analysis().Gain;
    r.hrvShown = wave.hrv;
    r.hrv = core.pipeline().liveHrv().Figures();
    r.ok = true;
    return r;
}

void PrintHeadlessResult(const HeadlessResult& r, const std::string& hintLine) {
    std::printf("serial number: %s\n", r.serial.c_str());
    std::printf("pulse rate:    %d\n", r.pulseRate);
    std::printf("amplitude:     %d\n", r.amplitude);
    std::printf("gain:          %d\n", r.gain);
    std::printf("stop sent:     %s\n", r.stopSent ? "yes" : "no");
    std::printf("hint line:     %s\n", hintLine.c_str());
    std::printf("robust rate:   %s\n", RobustLine(r.robust).c_str());
    std::printf("PR text:       %s\n", PrText(r.shownRate).c_str());
    std::printf("hrv:           %s\n", HrvFiguresLine(r).c_str());
    std::printf("HRV text:      %s\n", HrvLine(r.hrvShown).c_str());
}

void PrintLateRecordResult(const HeadlessResult& r) {
    std::printf("stop under the record prompt: %s\n", r.stopUnderPrompt ? "yes" : "no");
    std::printf("second run:    %s\n", r.secondRun ? "started and stopped by itself" : "no");
}

}  // namespace orv
