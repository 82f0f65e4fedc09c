#pragma once
// The controls of a dialog built from its table (dialog_template.h), by id, and what both Qt
// dialogs do with a control by its kind: set and read its text, colour its text. GUI thread only.
#include <QWidget>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "ui/dialog_controls.h"

namespace orv {

class CDialogItems {
  public:
    CDialogItems() = default;
    explicit CDialogItems(std::map<int, QWidget*> items) : items_(std::move(items)) {}

    // The control with this id, nullptr for none.
    QWidget* Item(int id) const;
    // A label's or button's text, a line edit's, a combo box's edit field, a group box's
    // caption; shown as given (UTF-8). Any other control is left alone.
    void SetText(int id, std::string_view text) const;
    // The same texts read back; a combo box's current text without surrounding blanks, since
    // what a user types there is a number or a name. Empty for any other control.
    std::string Text(int id) const;
    // Text colours of static controls.
    void SetTextColours(std::span<const TextColour> colours) const;

  private:
    std::map<int, QWidget*> items_;
};

}  // namespace orv
