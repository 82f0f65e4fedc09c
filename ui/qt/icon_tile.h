#pragma once
// The programs' icons share one shape: a rounded tile filling its square, shaded from top to
// bottom in the program's colour, on a 64-unit grid whatever the icon's size.
#include <QColor>
#include <QPainter>

namespace orv {

// Paints the tile on painter's side x side image and leaves it scaled to the 64-unit grid, with
// antialiasing, for the program's own picture on top.
void PaintIconTile(QPainter& painter, int side, QColor top, QColor bottom);

}  // namespace orv
