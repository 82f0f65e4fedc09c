/*
 * Turns control ids into widgets of the Qt dialog and works or reads them. The casts are
 * unchecked, so an id must name the right kind of widget.
 */
#include "tools/kestrow_demo/qt_demo_dialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include "tools/kestrow_demo/wait_for.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {

void CQtDemoDialog::Select(int id, int index) {
    auto* list = static_cast<QComboBox*>(dlg_.item(id));
    list->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex does not send activated.
    emit list->activated(index);
}

void CQtDemoDialog::Click(int id) { static_cast<QAbstractButton*>(dlg_.item(id))->click(); }

bool CQtDemoDialog::IsChecked(int id) const {
    return static_cast<QAbstractButton*>(dlg_.item(id))->isChecked();
}

WaveSweep CQtDemoDialog::WaveSnapshot() const { return dlg_.waveView()->Snapshot(); }

bool CQtDemoDialog::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return orv::WaitFor(done, timeoutMs);
}

}  // namespace orv
