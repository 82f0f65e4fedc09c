/*
 * Takes the dialog through one measurement by working its controls: it opens the port, waits for
 * the serial number, switches automatic gain and stop on, starts, and waits for sampling to begin
 * and end. The waits for these steps have a time limit, and the first one that fails ends the run
 * with an error text. The figures are read only after a successful stop.
 */
#include "tools/kestrow_demo/demo_driver.h"

#include <QAbstractButton>
#include <QComboBox>

#include "pulse/app/control_ids.h"
#include "wave/draw_wave_wnd.h"

namespace orv {
namespace {

void Click(CKestrowDlg& dlg, int id) { static_cast<QAbstractButton*>(dlg.item(id))->click(); }

// Clicks only an unchecked box, since a click on a checked one would switch it off.
void Check(CKestrowDlg& dlg, int id) {
    auto* box = static_cast<QAbstractButton*>(dlg.item(id));
    if (!box->isChecked()) box->click();
}

DemoResult Fail(DemoResult r, std::string what) {
    r.error = std::move(what);
    return r;
}

}  // namespace

DemoResult RunDemo(CKestrowDlg& dlg, const CWatchedPort& port, const DemoPlan& plan) {
    DemoResult r;
    auto* portList = static_cast<QComboBox*>(dlg.item(IDC_PORT));
    portList->setCurrentIndex(plan.com - 1);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice. COM3 is entry
    // 2.
    emit portList->activated(plan.com - 1);
    Click(dlg, IDC_OPEN);
    if (!port.IsOpen()) return Fail(r, "COM" + std::to_string(plan.com) + " did not open");
    if (!WaitFor([&] { return !dlg.ItemText(IDC_SERIAL).empty(); }, 5000))
        return Fail(r, "no serial number from the sensor");
    r.serial = dlg.ItemText(IDC_SERIAL);
    Check(dlg, IDC_AUTO_GAIN);
    Check(dlg, IDC_AUTO_STOP);
    CKestrowCore& core = dlg.core();
    if (plan.robust) core.UseRobustRate(true);
    if (plan.record) {
        // The box is usable only while sampling; turning it on first keeps the first samples.
        static_cast<QAbstractButton*>(dlg.item(IDC_RECORD))->setChecked(true);
        // setChecked emits no clicked signal, so the handler is called directly.
        core.OnRecord();
    }
    Click(dlg, IDC_START);
    if (!WaitFor([&] { return core.Running() != 0; }, 5000))
        return Fail(r, "sampling did not start");
    if (!WaitFor([&] { return core.Running() == 0; }, plan.timeoutMs))
        return Fail(r, "no automatic stop in time");
    // The sensor's answer to the stop ends the stream; let its last samples in.
    WaitFor([&] { return core.decoder().pendingCmd == 0; }, 2000);
    // The condition never holds, so this simply lets 300 ms pass.
    WaitFor([] { return false; }, 300);
    const WaveSweep wave = dlg.waveView()->Snapshot();
    r.pulseRate = core.pulseRateChoice().AnalysisRate();
    r.shownRate = wave.pulseRate;
    r.robust = core.pipeline().robustRate().Figure();
    r.amplitude = wave.amplitude;
    r.stopSent = port.Sent('3');
    r.gain = core.analysis().Gain;
    r.ok = true;
    return r;
}

}  // namespace orv
