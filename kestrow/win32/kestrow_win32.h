#pragma once
// The pulse demo's main dialog on Windows: dialog template 102 bound to CKestrowCore. It
// implements the views the core talks to over the dialog's controls and the GDI wave view and
// forwards buttons, list selections, the gain spin, the 50 ms timer (running only while the core
// has work for it) and the port's receive wake-up, read at the core's pace. Dialog thread only.
#include <functional>
#include <memory>

#include "kestrow/kestrow_core.h"
#include "kestrow/kestrow_view.h"
#include "ui/win32/dialog_win32.h"
#include "ui/win32/wave_wnd_win32.h"
#include "ui/win32/win32.h"

namespace orv {

class CKestrowWin32Dlg : public CMainDialogWin32, private IKestrowView, private IKestrowWave {
  public:
    // portWake: the handle that is signalled when the open port has something to say, or null
    // when the port offers none (it is then asked at the core's read pace).
    CKestrowWin32Dlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths,
                     std::function<HANDLE()> portWake);
    ~CKestrowWin32Dlg() override;
    CKestrowWin32Dlg(const CKestrowWin32Dlg&) = delete;
    CKestrowWin32Dlg& operator=(const CKestrowWin32Dlg&) = delete;

    CKestrowCore& Core() { return core_; }
    const CDrawWaveWndWin32& WaveView() const { return wave_; }

  private:
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp) override;
    // The port's wake-up handle while the port is open and watched.
    HANDLE WaitHandle() const override;
    void OnWaitHandle() override { OnPortEvent(); }
    void OnInitDialog();
    void OnCommand(int id, int code);
    void OnDestroy();
    // The system menu's robust-pulse-rate item shows the core's choice.
    void CheckRobustRateItem();
    HANDLE WakeHandle() const { return portWake_ ? portWake_() : nullptr; }
    // After every handler: the 50 ms timer runs while the core needs it, and an open port is
    // watched (its handle, or asked at the read pace when it has none).
    void Sync();
    // The port said something (or its pace came round): read, then leave it unwatched for the
    // pause the core asks for.
    void OnPortEvent();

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
    void SetFrozen(int flag) override { wave_.SetFrozen(flag); }
    void SetSamples(const WaveSample* s, int n) override { wave_.SetSamples(s, n); }
    void SetPulseRate(int rate) override { wave_.SetPulseRate(rate); }
    void SetAmplitude(int amplitude) override { wave_.SetAmplitude(amplitude); }
    void AddSamples(const WaveSample* v, int n) override { wave_.AddSamples(v, n); }
    void SetScale(float x, float y) override { wave_.SetScale(x, y); }

    ICommPort& port_;
    std::function<HANDLE()> portWake_;
    CDrawWaveWndWin32 wave_{WaveLayout::Pulse};
    CKestrowCore core_;
    bool ticking_ = false;  // the 50 ms timer runs
    bool pacing_ = false;   // the port is left alone until the pace timer fires
};

}  // namespace orv
