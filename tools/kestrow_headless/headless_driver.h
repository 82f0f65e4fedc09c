#pragma once
// Works the kestrow dialog through its own handlers, as a user would: choose the port, open it,
// wait for the serial number, switch automatic gain and stop on, start, and wait until the
// dialog stops by itself (with live heart-rate variability: until its figures are trusted, then
// stop). Reads both pulse rates, the dialog's own and the robust estimate, and RMSSD and SDNN. Used
// by kestrow-headless (Qt and Win32) and the end-to-end test. Dialog thread only.
#include <string>

#include "pulse/estimate/robust_rate.h"
#include "pulse/hrv/hrv_measures.h"
#include "tools/kestrow_headless/console_prompts.h"
#include "tools/kestrow_headless/headless_dialog.h"
#include "tools/kestrow_headless/watched_port.h"

namespace orv {

struct HeadlessResult {
    bool ok = false;
    std::string error;      // what did not happen in time
    std::string serial;     // the serial-number field (IDC_SERIAL)
    int pulseRate = 0;      // the dialog's own rate (the PR text without the robust choice)
    int shownRate = 0;      // what the PR text shows: a rate, kPulseRateUnsure ("--"), 0 none
    WindowRate robust;      // the robust estimate of the last analysis window
    int amplitude = 0;      // the amplitude the wave view shows
    bool stopSent = false;  // command '3' went to the sensor
    int gain = 0;           // the amplification at the end
    // With a late record prompt: the automatic stop came while it was up, and sampling started
    // and stopped by itself once more after it.
    bool stopUnderPrompt = false;
    bool secondRun = false;
    HrvText hrvShown;  // the wave view's RMSSD and SDNN texts
    HrvFigures hrv;    // the live figures of the last minute
};

struct HeadlessPlan {
    int com = 3;
    bool record =
        false;  // start recording before sampling (the save dialog's answer is the caller's)
    int timeoutMs = 90000;
    bool robust = false;  // the PR text shows the robust rate in this run (settings untouched)
    // Recording is switched on while sampling runs, and its save prompt (the caller's prompts)
    // is answered only after the automatic stop; then sampling is started once more.
    bool recordLate = false;
    // The wave view shows live HRV in this run (settings untouched); the automatic stop stays
    // off, as its first good window comes long before a trusted minute, and the run stops once
    // RMSSD and SDNN are shown.
    bool hrv = false;
};

// Runs the plan on dlg, whose port is port.
// prompts: the dialog's, needed for plan.recordLate.
HeadlessResult RunHeadless(IHeadlessDialog& dlg, const CWatchedPort& port, const HeadlessPlan& plan,
                           CConsolePrompts* prompts = nullptr);

// Prints what the dialog showed, one figure a line, on stdout: six lines as they always were, then
// the robust rate with its confidence, the PR text and the HRV texts.
void PrintHeadlessResult(const HeadlessResult& r, const std::string& hintLine);
// With a late record prompt, two lines more: whether the automatic stop came under the prompt,
// and whether the second run started and stopped by itself.
void PrintLateRecordResult(const HeadlessResult& r);

}  // namespace orv
