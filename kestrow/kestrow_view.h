#pragma once
// The pulse demo's widgets as its logic sees them: dialog items by resource id and the wave
// view. The Qt dialog implements both; GUI thread only.
#include <string>
#include <string_view>

#include "kestrow/dialog_items.h"
#include "pulse/analysis/dialog_ports.h"
#include "wave/sample_ring.h"

namespace orv {

class IKestrowView : public IDialogItems {
  public:
    // The text of a control; for a combo box with an edit field, what the field holds.
    virtual std::string GetDlgItemText(int id) const = 0;
    // Shown on screen: the control and the dialog are both visible.
    virtual bool IsDlgItemVisible(int id) const = 0;
    virtual void CheckDlgButton(int id, bool checked) = 0;
    // Selected index of a list, -1 for none; an index the list does not have selects none.
    virtual int GetCurSel(int id) const = 0;
    // Number of entries of a list.
    virtual int GetCount(int id) const = 0;
    virtual void SetCurSel(int id, int index) = 0;
    virtual void SetSpinRange(int id, int lower, int upper) = 0;
    virtual void SetWindowText(std::string_view caption) = 0;
};

// The wave view with the pulse layout: the analysis' operations plus the live feed.
class IKestrowWave : public IPulseView {
  public:
    virtual void AddSamples(const WaveSample* v, int count) = 0;
    virtual void SetScale(float x, float y) = 0;
};

}  // namespace orv
