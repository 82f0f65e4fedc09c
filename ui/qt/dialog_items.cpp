/*
 * Maps control ids to widgets and picks the text call by each widget's runtime type, so callers
 * need only the id. The map holds plain pointers and deletes nothing, so the widgets must outlive
 * their use here.
 */
#include "ui/qt/dialog_items.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace orv {

QWidget* CDialogItems::Item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void CDialogItems::SetText(int id, std::string_view text) const {
    // The length is passed because a string_view need not end in a null.
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QWidget* w = Item(id);
    // qobject_cast gives null for a null pointer, so an unknown id falls through every branch and
    // changes nothing.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(q);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(q);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(q);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(q);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(q);
}

std::string CDialogItems::Text(int id) const {
    const QWidget* w = Item(id);
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(w))
        text = combo->currentText().trimmed();
    else if (auto* group = qobject_cast<const QGroupBox*>(w))
        text = group->title();
    // Still empty here when the id is unknown or the widget is of another kind.
    return text.toStdString();
}

void CDialogItems::SetTextColours(std::span<const TextColour> colours) const {
    for (const TextColour& c : colours) {
        QWidget* w = Item(c.id);
        if (!w) continue;
        // palette() yields a copy to edit; the widget changes only at setPalette, and its other
        // colours are kept.
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
        w->setPalette(pal);
    }
}

}  // namespace orv
