/*
 * Turns a table of dialog controls into child widgets of one parent. BuildDialogControls converts
 * each rectangle to pixels and offers the entry to the caller's factory first; when that yields
 * nothing, StandardControl makes the stock widget for the kind. Geometry, visibility and enabling
 * are then applied alike to both.
 */
#include "ui/qt/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/texts.h"
#include "ui/qt/dialog_font.h"

namespace orv {
namespace {

QWidget* StandardControl(const ControlEntry& c, QWidget* parent) {
    const QString text = QString::fromUtf8(Tr(c.text));
    switch (c.kind) {
        case ControlKind::Group:
            return new QGroupBox(text, parent);
        case ControlKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setStyleSheet("color: gray");
            return frame;
        }
        case ControlKind::DropList:
        case ControlKind::DropCombo: {
            auto* combo = new QComboBox(parent);
            // Splitting an empty string yields one empty part, so without the test a list with no
            // text would open with a blank item; "A|B" gives two items.
            if (!text.isEmpty()) combo->addItems(text.split('|'));
            combo->setEditable(c.kind == ControlKind::DropCombo);
            // Otherwise Enter in an editable combo would add the typed text to its list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMaxVisibleItems(16);
            return combo;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);  // Enter must not press a button
            return button;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(true);
            return edit;
        }
        case ControlKind::Check:
            return new QCheckBox(text, parent);
        case ControlKind::IconList: {
            auto* list = new QListWidget(parent);
            list->setViewMode(QListView::IconMode);
            list->setFlow(QListView::LeftToRight);
            list->setWrapping(true);
            list->setMovement(QListView::Static);
            list->setResizeMode(QListView::Adjust);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setSortingEnabled(false);
            return list;
        }
        case ControlKind::Picture:
        case ControlKind::Label:
        case ControlKind::Custom:
            break;
    }
    // Picture, Label and Custom end here, so every kind gets a widget even when the factory
    // declines it.
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

std::map<int, QWidget*> BuildDialogControls(QWidget* parent, std::span<const ControlEntry> controls,
                                            const DialogBaseUnits& base,
                                            const ControlFactory& factory) {
    std::map<int, QWidget*> items;
    for (const ControlEntry& c : controls) {
        QRect r = DialogRectToPixels({c.x, c.y, c.x + c.w, c.y + c.h}, base);
        // The factory is told the size before the drop-down correction below, which also applies
        // to a combo box it makes itself.
        QWidget* w = factory ? factory(c, parent, r.size()) : nullptr;
        if (!w) w = StandardControl(c, parent);
        // A drop-down's rectangle includes its open list; closed, it takes its style's height.
        if (qobject_cast<QComboBox*>(w)) r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        // Qt keeps a child added to an already shown parent hidden until it is shown explicitly.
        w->setVisible(!c.hidden);
        w->setEnabled(!c.disabled);
        // Entries with id 0 or less still become widgets but cannot be found through the map; when
        // an id repeats, the later widget takes the entry.
        if (c.id > 0) {
            w->setObjectName(QString::number(c.id));
            items[c.id] = w;
        }
    }
    return items;
}

}  // namespace orv
