/*
 * Draws the dialog's pictures, banner and icon with QPainter instead of loading image files. The
 * two sensor pictures go through Canvas, which sets up the image and a 180 x 136 coordinate
 * system, while the banner counts in 330 x 50 units. Later shapes cover earlier ones, so the order
 * of the drawing calls is part of each picture. The fonts and pixmaps used need a running
 * QApplication.
 */
#include "kestrow/qt/kestrow_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "platform/texts.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/icon_tile.h"

namespace orv {

constexpr const char* kPulsePointText = ORV_TEXT("orv", "桡动脉搏动点");
constexpr const char* kBannerCaption = ORV_TEXT("orv", "脉搏传感器演示");
namespace {

const QColor kSkin(243, 205, 170);
const QColor kSkinShade(226, 178, 140);
const QColor kSkinLine(160, 105, 70);
const QColor kMarkRed(220, 30, 30);

// Every picture is drawn on a 180 x 136 canvas and scaled to the size asked for.
QImage Canvas(QSize size, QPainter& p) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Width and height scale separately, so other proportions stretch the drawing instead of
    // cropping it: 360 x 136 doubles x and leaves y alone.
    p.scale(size.width() / 180.0, size.height() / 136.0);
    return img;
}

QPainterPath Finger(QPointF base, qreal length, qreal width, qreal angleDeg) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, -width / 2, length, width), width / 2, width / 2);
    QTransform t;
    // Qt applies the last call first: the shape turns about the middle of its back end, then moves
    // to base. For the thumb, base (112, 60), length 36 and -38 degrees put the tip near (140,
    // 38), which is upward because y grows downward.
    t.translate(base.x(), base.y());
    t.rotate(angleDeg);
    return t.map(path);
}

// Forearm from the left, palm up, thumb on the upper side.
QPainterPath ArmAndHand() {
    QPainterPath arm;
    arm.moveTo(-5, 52);
    arm.cubicTo(40, 50, 80, 54, 104, 58);
    arm.lineTo(104, 100);
    arm.cubicTo(80, 104, 40, 108, -5, 110);
    arm.closeSubpath();
    QPainterPath hand;
    hand.addRoundedRect(QRectF(98, 54, 50, 50), 20, 20);
    // Uniting the overlapping shapes leaves one outline; drawn one by one, their pen lines would
    // cross the hand at each joint.
    hand = hand.united(arm);
    hand = hand.united(Finger(QPointF(140, 62), 34, 11, -4));
    hand = hand.united(Finger(QPointF(142, 74), 38, 11, 0));
    hand = hand.united(Finger(QPointF(142, 86), 35, 11, 3));
    hand = hand.united(Finger(QPointF(138, 97), 28, 10, 8));
    hand = hand.united(Finger(QPointF(112, 60), 36, 13, -38));
    return hand.simplified();
}

void DrawTarget(QPainter& p, QPointF at) {
    p.setPen(Qt::NoPen);
    // Gives radii 16, 12 and 8 with alpha 40, 72 and 104, so the red deepens toward the solid dot.
    for (int r = 16; r >= 8; r -= 4) {
        p.setBrush(QColor(220, 30, 30, 40 + (16 - r) * 8));
        p.drawEllipse(at, r, r);
    }
    p.setBrush(kMarkRed);
    p.drawEllipse(at, 4.5, 4.5);
    p.setPen(QPen(kMarkRed, 1.6));
    p.drawLine(at + QPointF(-22, 0), at + QPointF(-12, 0));
    p.drawLine(at + QPointF(12, 0), at + QPointF(22, 0));
    p.drawLine(at + QPointF(0, -22), at + QPointF(0, -12));
    p.drawLine(at + QPointF(0, 12), at + QPointF(0, 22));
}

// A smooth pulse shape: steep rise, rounded peak, a small notch on the way down.
QPainterPath PulseLine(QRectF r, int beats) {
    QPainterPath path;
    const qreal w = r.width() / beats;
    path.moveTo(r.left(), r.bottom());
    for (int i = 0; i < beats; ++i) {
        const qreal x = r.left() + i * w;
        // Each beat starts and ends level on the bottom edge, so neighbours join without a corner.
        // In the banner w is 150 / 3 = 50, which puts the first peak at 170 + 11 = 181.
        path.cubicTo(x + w * 0.10, r.bottom(), x + w * 0.12, r.top(), x + w * 0.22, r.top());
        path.cubicTo(x + w * 0.32, r.top(), x + w * 0.38, r.center().y(), x + w * 0.46,
                     r.center().y());
        // Heading up again from the middle height makes the notch: with top 10 and bottom 40 the
        // curve leaves y = 25, is pulled toward 20.5 and then falls to 34.
        path.cubicTo(x + w * 0.52, r.center().y() - r.height() * 0.15, x + w * 0.60,
                     r.center().y() + r.height() * 0.05, x + w * 0.70,
                     r.bottom() - r.height() * 0.2);
        path.cubicTo(x + w * 0.80, r.bottom(), x + w * 0.90, r.bottom(), x + w, r.bottom());
    }
    return path;
}

}  // namespace

QImage WristPicture(QSize size) {
    QPainter p;
    QImage img = Canvas(size, p);
    const QPainterPath hand = ArmAndHand();
    QLinearGradient skin(0, 50, 0, 110);
    skin.setColorAt(0, kSkin);
    skin.setColorAt(1, kSkinShade);
    p.setBrush(skin);
    p.setPen(QPen(kSkinLine, 1.4));
    p.drawPath(hand);
    // Wrist creases.
    p.setPen(QPen(kSkinLine, 1.0));
    // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock, so 100 degrees
    // plus a span of 160 draws the ellipse's left side.
    p.drawArc(QRectF(96, 66, 12, 30), 100 * 16, 160 * 16);
    p.drawArc(QRectF(100, 68, 10, 26), 100 * 16, 160 * 16);
    // The strap across the wrist, behind the sensor disc.
    p.setPen(QPen(QColor(40, 70, 130), 1.2));
    p.setBrush(QColor(60, 100, 170, 90));
    p.drawRoundedRect(QRectF(74, 46, 16, 68), 4, 4);
    DrawTarget(p, QPointF(82, 62));
    p.setPen(QColor(120, 20, 20));
    p.setFont(SongFont(11));
    p.drawText(QRectF(4, 116, 176, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(Tr(kPulsePointText)));
    p.end();
    return img;
}

QImage FingerClipPicture(QSize size) {
    QPainter p;
    QImage img = Canvas(size, p);
    // The finger from the left, nail up.
    QPainterPath finger;
    finger.addRoundedRect(QRectF(-10, 56, 160, 34), 17, 17);
    p.setBrush(kSkin);
    p.setPen(QPen(kSkinLine, 1.4));
    p.drawPath(finger);
    p.setBrush(QColor(250, 225, 215));
    p.drawRoundedRect(QRectF(118, 54, 28, 12), 5, 5);
    p.setPen(QPen(kSkinLine, 1.0));
    p.drawArc(QRectF(60, 60, 8, 26), 80 * 16, 200 * 16);
    // Clip: upper and lower jaw around the finger tip, hinged at the back.
    QLinearGradient shell(0, 30, 0, 116);
    shell.setColorAt(0, QColor(120, 170, 230));
    shell.setColorAt(1, QColor(40, 90, 170));
    p.setBrush(shell);
    p.setPen(QPen(QColor(20, 40, 90), 1.4));
    QPainterPath upper;
    upper.moveTo(82, 58);
    // The jaws mirror each other about y = 73, the height of the hinge: each y here and its
    // partner in the lower jaw add up to 146, as 36 and 110 do. Change them in pairs.
    upper.cubicTo(82, 36, 150, 30, 160, 50);
    upper.lineTo(160, 58);
    upper.closeSubpath();
    QPainterPath lower;
    lower.moveTo(82, 88);
    lower.cubicTo(82, 110, 150, 116, 160, 96);
    lower.lineTo(160, 88);
    lower.closeSubpath();
    p.drawPath(upper);
    p.drawPath(lower);
    p.setBrush(QColor(30, 50, 100));
    p.drawEllipse(QPointF(84, 73), 5, 5);
    p.setPen(QPen(QColor(20, 40, 90), 2));
    p.drawLine(QPointF(84, 68), QPointF(80, 56));
    p.drawLine(QPointF(84, 78), QPointF(80, 90));
    // Infrared window over the nail, red light through the finger.
    p.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(132, 73), 18);
    // Alpha reaches 0 at radius 18, the ellipse's own radius, so the light fades out without an
    // edge.
    glow.setColorAt(0, QColor(255, 40, 40, 170));
    glow.setColorAt(1, QColor(255, 40, 40, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(132, 73), 18, 18);
    // The cable leaves the upper jaw, on the nail's side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath cable;
    cable.moveTo(100, 44);
    cable.cubicTo(80, 20, 40, 40, 4, 22);
    // Filling would treat this open path as closed, so with the glow's brush still set the cable
    // would enclose a tinted area.
    p.drawPath(cable);
    p.end();
    return img;
}

QImage BannerPicture(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, size.width(), 0);
    bg.setColorAt(0, QColor(10, 40, 90));
    bg.setColorAt(1, QColor(20, 120, 150));
    // Must come before the scale, because img.rect() is in pixels. At 165 x 25 the factors are
    // 0.5, and a later fill would cover only a quarter of the image, leaving the rest undefined.
    p.fillRect(img.rect(), bg);
    const qreal sx = size.width() / 330.0, sy = size.height() / 50.0;
    p.scale(sx, sy);
    QFont title = SongFont(24, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(12, 2, 150, 30), Qt::AlignLeft | Qt::AlignVCenter, "Orvane");
    p.setFont(SongFont(12));
    p.setPen(QColor(200, 230, 255));
    p.drawText(QRectF(12, 30, 170, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(Tr(kBannerCaption)));
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    p.drawPath(PulseLine(QRectF(170, 10, 150, 30), 3));
    p.end();
    return img;
}

QImage KestrowIconImage(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintIconTile(p, side, QColor(230, 60, 60), QColor(160, 20, 30));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath beat;
    // These points run from 8 to 56 whatever side is, and no scale is set here, so they count in
    // the coordinates PaintIconTile leaves on the painter.
    beat.moveTo(8, 36);
    beat.lineTo(22, 36);
    beat.lineTo(28, 16);
    beat.lineTo(36, 50);
    beat.lineTo(42, 30);
    beat.lineTo(46, 36);
    beat.lineTo(56, 36);
    p.drawPath(beat);
    p.end();
    return img;
}

QIcon KestrowIcon() {
    QIcon icon;
    // Each size is drawn afresh, so Qt need not shrink one large image for the small ones.
    for (int side : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(KestrowIconImage(side)));
    return icon;
}

}  // namespace orv
