#pragma once
// The "宋体" font both programs write with, and the dialog base units of a font.
// GUI thread only (fonts need the application's font database).
#include <QFont>
#include <QRect>

#include "ui/dialog_units.h"

namespace orv {

// "宋体" when the system has it, otherwise a Song-style CJK face (Debian's AR PL UMing),
// so Chinese texts never fall back to a face without the glyphs.
QFont SongFont(int pixelHeight, int weight = QFont::Normal);

// The base units of font: average width of A-Z a-z and the character height.
DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);

// A dialog-unit rectangle as a Qt rectangle in pixels.
QRect DialogRectToPixels(const DialogRect& units, const DialogBaseUnits& base);

}  // namespace orv
