/*
 * Scales the painter so 64 units span side, doubling them at 128 pixels, then fills a rounded
 * square inset by two units.
 */
#include "ui/qt/icon_tile.h"

#include <QLinearGradient>

namespace orv {

void PaintIconTile(QPainter& painter, int side, QColor top, QColor bottom) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 64.0, side / 64.0);
    QLinearGradient bg(0, 0, 0, 64);
    bg.setColorAt(0, top);
    bg.setColorAt(1, bottom);
    painter.setBrush(bg);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
}

}  // namespace orv
