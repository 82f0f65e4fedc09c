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
    Check(dlg, IDC_AUTO_STOP);
    CKestrowCore& core = dlg.Core();
    if (plan.robust) core.UseRobustRate(true);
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
    } else if (!dlg.WaitFor([&] { return !core.Running(); }, plan.timeoutMs)) {
        return Fail(r, "no automatic stop in time");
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
}

void PrintLateRecordResult(const HeadlessResult& r) {
    std::printf("stop under the record prompt: %s\n", r.stopUnderPrompt ? "yes" : "no");
    std::printf("second run:    %s\n", r.secondRun ? "started and stopped by itself" : "no");
}

}  // namespace orv
