/*
 * Stacks an up and a down arrow and passes each click to the owner's onDelta as +1 or -1; a held
 * arrow repeats its clicks.
 */
#include "kestrow/qt/updown.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

CUpDown::CUpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {+1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setObjectName(delta > 0 ? "up" : "down");
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrow->setAutoRepeat(true);
        connect(arrow, &QToolButton::clicked, this, [this, delta] {
            // An owner that set no onDelta gets no call; calling an empty std::function would
            // throw.
            if (onDelta) onDelta(delta);
        });
        layout->addWidget(arrow);
    }
}

}  // namespace orv
