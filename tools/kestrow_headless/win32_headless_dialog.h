#pragma once
// The headless driver's view of the Win32 kestrow dialog: clicks and selections go through the
// controls' own messages, so the dialog's handlers run as for a user. Dialog thread only.
#include "kestrow/win32/kestrow_win32.h"
#include "tools/kestrow_headless/headless_dialog.h"

namespace orv {

class CWin32HeadlessDialog : public IHeadlessDialog {
  public:
    explicit CWin32HeadlessDialog(CKestrowWin32Dlg& dlg) : dlg_(dlg) {}
    void Select(int id, int index) override;
    void Click(int id) override;
    bool IsChecked(int id) const override;
    std::string ItemText(int id) const override;
    CKestrowCore& Core() override { return dlg_.Core(); }
    WaveSweep WaveSnapshot() const override { return dlg_.WaveView().Snapshot(); }
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) override;
    bool WaitInPrompt(const std::function<bool()>& done, int timeoutMs) override;

  private:
    CKestrowWin32Dlg& dlg_;
};

}  // namespace orv
