#pragma once
// CKestrowDlg: the pulse demo's main window. A thin Qt dialog over CKestrowCore: it builds the
// controls from the dialog-unit layout, implements the views the core talks to and forwards
// the buttons, lists, spins, the 50 ms timer and the port's receive notification.
// GUI thread only; the port's notification arrives on it through a QSocketNotifier, which is
// switched off after each read and back on by a single-shot timer at the core's read pace.
#include <QAction>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

#include "kestrow/kestrow_core.h"
#include "kestrow/kestrow_view.h"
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
    QWidget* Item(int id) const;
    std::string ItemText(int id) const { return GetDlgItemText(id); }
    // Stops the 50 ms timer for good, so that tests tick the core by hand on a fake clock.
    void StopTimer() {
        manualTicks_ = true;
        timer_.stop();
    }
    // Ends the dialog as the exit button (IDC_EXIT) and the close box do.
    void EndDialog();
    // The checkable system-menu item "稳健脉率" (robust pulse rate).
    QAction& RobustRateAction() { return robustRate_; }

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
    // After every event: the 50 ms timer runs only while the core has something for it.
    void SyncTimer();

    // IDialogItems / IKestrowView
    bool IsDlgButtonChecked(int id) const override;
    void SetDlgItemText(int id, std::string_view text) override;
    void ShowDlgItem(int id, bool show) override;
    void EnableDlgItem(int id, bool enable) override;
    std::string GetDlgItemText(int id) const override;
    bool IsDlgItemVisible(int id) const override;
    void CheckDlgButton(int id, bool checked) override;
    int GetCurSel(int id) const override;
    int GetCount(int id) const override;
    void SetCurSel(int id, int index) override;
    void SetSpinRange(int id, int lower, int upper) override;
    void SetWindowText(std::string_view caption) override;
    // IKestrowWave
    void SetFrozen(int flag) override;
    void SetSamples(const WaveSample* samples, int count) override;
    void SetPulseRate(int rate) override;
    void SetAmplitude(int amplitude) override;
    void AddSamples(const WaveSample* v, int count) override;
    void SetScale(float x, float y) override;

    ICommPort& port_;
    std::map<int, QWidget*> items_;
    CDrawWaveWnd* wave_ = nullptr;
    CKestrowCore core_;
    QTimer timer_;
    QAction robustRate_;
    bool manualTicks_ = false;
    QTimer readPace_;  // single shot: watches the port again once the read pause is over
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orv
