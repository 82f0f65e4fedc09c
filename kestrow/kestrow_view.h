#pragma once
// kestrow's one contract with its front ends (kestrow/qt and kestrow/win32): the dialog's
// controls by resource id (control_ids.h) and its wave view. The core owns every state and
// pushes what is shown; texts arrive as UTF-8, already in the user's language, and are shown as
// they are. A front end tells the core what the user did through CKestrowCore's handlers (the
// tables after CKestrowCore say which control calls which) and never has a control read back.
// GUI thread only.
#include <string_view>

#include "pulse/analysis/dialog_ports.h"
#include "wave/hrv_text.h"
#include "wave/sample_ring.h"

namespace orv {

class IKestrowView {
  public:
    virtual ~IKestrowView() = default;
    // A label, button or check box, the read-only edit fields, a combo box's edit field.
    virtual void SetDlgItemText(int id, std::string_view text) = 0;
    virtual void ShowDlgItem(int id, bool show) = 0;
    virtual void EnableDlgItem(int id, bool enable) = 0;
    virtual void CheckDlgButton(int id, bool checked) = 0;
    // Selects entry index of list id; an index the list does not have selects none.
    virtual void SetCurSel(int id, int index) = 0;
    virtual void SetSpinRange(int id, int lower, int upper) = 0;
    virtual void SetWindowText(std::string_view caption) = 0;
};

// The wave view with the pulse layout: the analysis' operations plus the live feed.
class IKestrowWave : public IPulseView {
  public:
    virtual void AddSamples(const WaveSample* v, int count) = 0;
    virtual void SetScale(float x, float y) = 0;
    // The RMSSD and SDNN texts; the view repaints only a text that changed.
    virtual void SetHrv(const HrvText& text) = 0;
};

}  // namespace orv
