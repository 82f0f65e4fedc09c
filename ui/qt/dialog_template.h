#pragma once
// Dialog templates: each control of a dialog as id, kind, text and dialog-unit rectangle, and
// the builder that turns such a table into Qt widgets at the font's scale. GUI thread only.
#include <QWidget>
#include <functional>
#include <map>
#include <span>

#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"

namespace orv {

// Makes the widget of a Custom control (or of any kind the program draws itself); returning
// nullptr falls back to the standard widget of the kind.
using ControlFactory = std::function<QWidget*(const ControlEntry&, QWidget* parent, QSize pixels)>;

// Creates every control of controls on parent, in table order (so group boxes listed first lie
// beneath what they frame), placed at its rectangle converted with base. Drop-down lists take
// their style's height: their rectangle counts the open list. Controls with an id > 0 are returned
// by id and named by it.
std::map<int, QWidget*> BuildDialogControls(QWidget* parent, std::span<const ControlEntry> controls,
                                            const DialogBaseUnits& base,
                                            const ControlFactory& factory = {});

}  // namespace orv
