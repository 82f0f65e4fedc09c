/*
 * Builds the dialog font and measures it with Qt, leaving the rounding to the shared dialog-unit
 * arithmetic. Base units measured from a font fit only layouts shown in that font.
 */
#include "ui/qt/dialog_font.h"

#include <QFontMetrics>
#include <QStringList>

namespace orv {

QFont SongFont(int pixelHeight, int weight) {
    QFont font;
    // Qt tries the families in this order.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageLetterWidth(letters), metrics.height()};
}

QRect DialogRectToPixels(const DialogRect& units, const DialogBaseUnits& base) {
    const DialogRect px = DialogToPixels(units, base);
    // Width comes from the rounded edges, so neighbours sharing an edge meet: with baseX 7, units
    // 1 to 3 become pixels 2 to 5.
    return QRect(px.left, px.top, px.right - px.left, px.bottom - px.top);
}

}  // namespace orv
