/*
 * Carries out the driver's actions on the Qt widgets: a control is looked up by its id and cast to
 * the widget class the action needs, and Qt's signals then run the dialog's handlers.
 */
#include "tools/kestrow_headless/qt_headless_dialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include "tools/kestrow_headless/wait_for.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {

void CQtHeadlessDialog::Select(int id, int index) {
    // The cast is unchecked, so id must name a combo box.
    auto* list = static_cast<QComboBox*>(dlg_.Item(id));
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted by hand.
    emit list->activated(index);
}

// click() does nothing on a disabled button and toggles a check box.
void CQtHeadlessDialog::Click(int id) { static_cast<QAbstractButton*>(dlg_.Item(id))->click(); }

bool CQtHeadlessDialog::IsChecked(int id) const {
    return static_cast<QAbstractButton*>(dlg_.Item(id))->isChecked();
}

WaveSweep CQtHeadlessDialog::WaveSnapshot() const { return dlg_.WaveView()->Snapshot(); }

bool CQtHeadlessDialog::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    // Without the qualifier the name would find this member function itself.
    return orv::WaitFor(done, timeoutMs);
}

// A Qt prompt's own loop processes every event, the port's notifier included.
bool CQtHeadlessDialog::WaitInPrompt(const std::function<bool()>& done, int timeoutMs) {
    return orv::WaitFor(done, timeoutMs);
}

}  // namespace orv
