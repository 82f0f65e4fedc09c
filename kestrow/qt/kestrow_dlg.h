#pragma once
// CKestrowDlg: the pulse demo's main window. A thin Qt dialog over CKestrowCore: it builds the
// controls from the dialog-unit layout, implements the view contract (kestrow_view.h) and
// forwards the buttons, check boxes, lists, spins, the core's timer and the port's receive
// notification.
// GUI thread only; the port's notification arrives on it through a QSocketNotifier, which is
// switched off after each read and back on by a single-shot timer at the core's read pace.
#include <QAction>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "kestrow/kestrow_core.h"
#include "kestrow/kestrow_view.h"
#include "ui/qt/dialog_items.h"
#include "ui/qt/main_dialog.h"

class QSocketNotifier;

namespace orv {

class CDrawWaveWnd;

class CKestrowDlg : public CMainDialog, private IKestrowView, private IKestrowWave {
  public:
    // The dialog builds itself and runs its start-up; port and prompts must outlive it.
    CKestrowDlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths, QWidget* parent = nullptr);
    ~CKestrowDlg() override;

    CKestrowCore& Core() { return core_; }
    CDrawWaveWnd* WaveView() const { return wave_; }
    // The control with this resource id (nullptr for none), and its text.
    QWidget* Item(int id) const { return items_.Item(id); }
    std::string ItemText(int id) const { return items_.Text(id); }
    // Stops the core's timer for good, so that tests tick the core by hand on a fake clock.
    void StopTimer() {
        manualTicks_ = true;
        timer_.stop();
    }
    // Ends the dialog as the exit button (IDC_EXIT) and the close box do.
    void EndDialog();
    // The checkable system-menu item "稳健脉率" (robust pulse rate).
    QAction& RobustRateAction() { return robustRate_; }
    // The checkable system-menu item "心率变异性" (heart-rate variability).
    QAction& HrvAction() { return hrv_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void AddMenuItems(QMenu& menu) override;

  private:
    void BuildControls();
    void Connect();
    void PlaceWaveView(int inset);
    // After anything that may open or close the port: watch the port's descriptor, if any.
    void SyncNotifier();
    // Reads what waits, then leaves the port unwatched for the pause the core asks for.
    void OnPortReadable();
    // After every event: the core's timer runs only while the core has something for it.
    void SyncTimer();

    // IKestrowView
    void SetDlgItemText(int id, std::string_view text) override { items_.SetText(id, text); }
    void ShowDlgItem(int id, bool show) override;
    void EnableDlgItem(int id, bool enable) override;
    void CheckDlgButton(int id, bool checked) override;
    void SetCurSel(int id, int index) override;
    void SetSpinRange(int id, int lower, int upper) override;
    void SetWindowText(std::string_view caption) override;
    // IKestrowWave
    void SetFrozen(bool frozen) override;
    void SetSamples(const WaveSample* samples, int count) override;
    void SetPulseRate(int rate) override;
    void SetAmplitude(int amplitude) override;
    void AddSamples(const WaveSample* v, int count) override;
    void SetScale(float x, float y) override;
    void SetHrv(const HrvText& text) override;

    ICommPort& port_;
    CDialogItems items_;
    CDrawWaveWnd* wave_ = nullptr;
    CKestrowCore core_;
    QTimer timer_;
    QAction robustRate_;
    QAction hrv_;
    bool manualTicks_ = false;
    QTimer readPace_;  // single shot: watches the port again once the read pause is over
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orv
