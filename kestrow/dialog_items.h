#pragma once
// The pulse demo's controls by resource id (control_ids.h), as the dialog's own logic (hint line,
// control states, the core) uses them. The Qt dialog implements it; GUI thread only.
#include <string_view>

namespace orv {

// Check boxes are read at the moment of use.
class IDialogItems {
  public:
    virtual ~IDialogItems() = default;
    virtual bool IsDlgButtonChecked(int id) const = 0;
    virtual void SetDlgItemText(int id, std::string_view text) = 0;
    virtual void ShowDlgItem(int id, bool show) = 0;
    virtual void EnableDlgItem(int id, bool enable) = 0;
};

}  // namespace orv
