/*
 * Adapts a Qt dialog to the interface the driver works with. Texts, core and wave state are passed
 * on from the dialog, while clicks, selections and waits need Qt's widget classes and event loop
 * and are defined in the source file.
 */
#pragma once
// The headless driver's view of the Qt kestrow dialog. GUI thread only.
#include "kestrow/qt/kestrow_dlg.h"
#include "tools/kestrow_headless/headless_dialog.h"

namespace orv {

class CQtHeadlessDialog : public IHeadlessDialog {
  public:
    explicit CQtHeadlessDialog(CKestrowDlg& dlg) : dlg_(dlg) {}
    void Select(int id, int index) override;
    void Click(int id) override;
    bool IsChecked(int id) const override;
    std::string ItemText(int id) const override { return dlg_.ItemText(id); }
    CKestrowCore& Core() override { return dlg_.Core(); }
    WaveSweep WaveSnapshot() const override;
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) override;
    bool WaitInPrompt(const std::function<bool()>& done, int timeoutMs) override;

  private:
    // Not owned; the dialog must outlive this object.
    CKestrowDlg& dlg_;
};

}  // namespace orv
