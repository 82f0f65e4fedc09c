#pragma once
// The pulse demo's main dialog on Windows: dialog template 102 bound to CKestrowCore. It
// implements the view contract (kestrow_view.h) over the dialog's controls and the GDI wave view
// and forwards buttons, check boxes, list selections, the spins, the core's timer (running only
// while the core has work for it) and the port's receive wake-up: the message loop waits on the
// port's handle as the Linux dialog waits on its descriptor, and after each read leaves the port
// unwatched for the core's read pace. Dialog thread only.
#include <memory>
#include <optional>
#include <string>

#include "kestrow/kestrow_core.h"
#include "kestrow/kestrow_view.h"
#include "ui/win32/dialog_win32.h"
#include "ui/win32/wave_wnd_win32.h"
#include "ui/win32/win32.h"

namespace orv {

class CKestrowWin32Dlg : public CMainDialogWin32, private IKestrowView, private IKestrowWave {
  public:
    CKestrowWin32Dlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths);
    ~CKestrowWin32Dlg() override;
    CKestrowWin32Dlg(const CKestrowWin32Dlg&) = delete;
    CKestrowWin32Dlg& operator=(const CKestrowWin32Dlg&) = delete;

    CKestrowCore& Core() { return core_; }
    const CDrawWaveWndWin32& WaveView() const { return wave_; }

  private:
    // The program's prompts, with the port read while one is up: a prompt's own message loop
    // waits on no handle of ours, so the port would go unread meanwhile (and the driver's queue
    // overflow after a few seconds) while the sensor goes on sending.
    class CReadingPrompts : public IPrompts {
      public:
        CReadingPrompts(IPrompts& prompts, CKestrowWin32Dlg& dlg) : prompts_(prompts), dlg_(dlg) {}
        void MessageBox(const std::string& text) override;
        void MessageBoxDetail(const std::string& text, const std::string& detail) override;
        std::optional<std::string> AskSavePath(const SaveFileRequest& request) override;

      private:
        IPrompts& prompts_;
        CKestrowWin32Dlg& dlg_;
    };
    // Around every prompt: the port is read at the core's pace on a timer of its own.
    void BeginPrompt();
    void EndPrompt();
    void OnPromptTimer();

    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp) override;
    // The port's handle while the port is open and not resting between two reads.
    HANDLE WaitHandle() const override;
    void OnWaitHandle() override { OnPortEvent(); }
    void OnInitDialog();
    void OnCommand(int id, int code);
    bool OnSpin(const NMHDR& hdr);
    void OnDestroy();
    // The system menu's robust-pulse-rate and HRV items show the core's choices.
    void CheckMenuItems();
    // After every handler: the core's timer runs while the core needs it; a closed port ends
    // the pause between reads.
    void Sync();
    // The port said something: read, then leave it unwatched for the pause the core asks for.
    void OnPortEvent();

    // IKestrowView
    void SetDlgItemText(int id, std::string_view text) override;
    void ShowDlgItem(int id, bool show) override;
    void EnableDlgItem(int id, bool enable) override;
    void CheckDlgButton(int id, bool checked) override;
    void SetCurSel(int id, int index) override;
    void SetSpinRange(int id, int lower, int upper) override;
    void SetWindowText(std::string_view caption) override;
    // IKestrowWave
    void SetFrozen(bool frozen) override { wave_.SetFrozen(frozen); }
    void SetSamples(const WaveSample* s, int n) override { wave_.SetSamples(s, n); }
    void SetPulseRate(int rate) override { wave_.SetPulseRate(rate); }
    void SetAmplitude(int amplitude) override { wave_.SetAmplitude(amplitude); }
    void AddSamples(const WaveSample* v, int n) override { wave_.AddSamples(v, n); }
    void SetScale(float x, float y) override { wave_.SetScale(x, y); }
    void SetHrv(const HrvText& text) override { wave_.SetHrv(text); }

    ICommPort& port_;
    CDrawWaveWndWin32 wave_{WaveLayout::Pulse};
    CReadingPrompts prompts_;
    int promptsUp_ = 0;  // prompts open, one inside another's loop counted too
    CKestrowCore core_;
    bool ticking_ = false;  // the core's timer runs
    bool pacing_ = false;   // the port is left alone until the pace timer fires
};

}  // namespace orv
