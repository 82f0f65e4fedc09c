/*
 * Paints the wireless demo's pictures with QPainter rather than loading them. Two local routines
 * draw the shapes into a painter the caller has set up; the public functions choose colours, size
 * and placement and return the result. The strip is assembled from the single sensor pictures, and
 * the window icon gathers one tile per size. Nothing is cached, so a call paints afresh.
 */
#include "zintra/qt/zintra_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/qt/icon_tile.h"

namespace orv {
namespace {

// A small battery-powered sensor: a rounded body with a status light and radio waves.
void DrawSensor(QPainter& p, QRectF body, QColor shell, QColor light, bool waves) {
    // Slots, light, trace and waves keep fixed sizes whatever the body measures, so enlarging a
    // whole picture means scaling the painter, not the body.
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, shell.lighter(135));
    g.setColorAt(1, shell.darker(115));
    p.setPen(QPen(shell.darker(150), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(body, 5, 5);
    // A strap slot on each side, as on a wrist-worn sensor.
    p.setBrush(shell.darker(160));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(body.left() - 3, body.center().y() - 5, 3, 10));
    p.drawRect(QRectF(body.right(), body.center().y() - 5, 3, 10));
    p.setBrush(light);
    p.drawEllipse(QPointF(body.left() + 7, body.top() + 7), 2.5, 2.5);
    // A heart-beat trace on the face.
    QPainterPath trace;
    // The trace's last stretch runs from left + 19 to right - 4, so a body narrower than 23 units
    // would turn it back on itself.
    const double y = body.center().y() + 2, x0 = body.left() + 4;
    trace.moveTo(x0, y);
    trace.lineTo(x0 + 6, y);
    trace.lineTo(x0 + 9, y - 7);
    trace.lineTo(x0 + 12, y + 5);
    trace.lineTo(x0 + 15, y);
    trace.lineTo(body.right() - 4, y);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With the light's brush still set, drawPath would also fill the open trace.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    if (!waves) return;
    p.setPen(QPen(light.darker(110), 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(body.right() + 6, body.top() + 2);
    for (int i = 1; i <= 3; ++i) {
        const double r = 4.0 * i;
        // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock: these
        // run from -30 to 50 degrees. With radii 4, 8 and 12 the waves reach 18 units past the
        // body's right edge.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -30 * 16, 80 * 16);
    }
}

// A finger clip: two jaws around a finger tip.
void DrawClip(QPainter& p, QRectF area, QColor shell) {
    p.setPen(QPen(QColor(170, 120, 90), 1));
    p.setBrush(QColor(240, 200, 170));
    // The finger goes first so that the jaws cover it. For an area 24 high at y 4 it spans 11 to
    // 21 and the jaws 4 to 15 and 17 to 28, each overlapping it by 4.
    p.drawRoundedRect(QRectF(area.left(), area.center().y() - 5, area.width() * 0.8, 10), 5, 5);
    p.setPen(QPen(shell.darker(150), 1.2));
    p.setBrush(shell);
    p.drawRoundedRect(
        QRectF(area.left() + area.width() * 0.35, area.top(), area.width() * 0.45, 11), 4, 4);
    p.drawRoundedRect(
        QRectF(area.left() + area.width() * 0.35, area.bottom() - 11, area.width() * 0.45, 11), 4,
        4);
}

}  // namespace

QImage SensorImage(SensorPicture which, int times) {
    QImage img(kSensorImageSize * times, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the shapes below stay in unscaled units at any `times`.
    p.scale(times, times);
    const QRectF body(14, 5, 36, 23);
    switch (which) {
        case SensorPicture::Sensor:
            DrawSensor(p, body, QColor(40, 110, 200), QColor(60, 200, 90), true);
            break;
        case SensorPicture::Faded:
            p.setOpacity(0.45);
            DrawSensor(p, body, QColor(130, 130, 130), QColor(170, 170, 170), false);
            break;
        case SensorPicture::OtherKind:
            DrawClip(p, QRectF(12, 4, 48, 24), QColor(90, 90, 110));
            break;
    }
    return img;
}

QImage SensorImageStrip(int times) {
    const QSize one = kSensorImageSize * times;
    QImage strip(one.width() * kDeviceImageCount, one.height(), QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    // The index is both the enum value and the place in the strip, so the count must match the
    // enumerators; a value without a case would leave a white cell.
    for (int i = 0; i < kDeviceImageCount; ++i)
        p.drawImage(i * one.width(), 0, SensorImage(static_cast<SensorPicture>(i), times));
    return strip;
}

QImage ZintraLogo(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = size.height();
    DrawSensor(p, QRectF(3, h * 0.15, h * 1.3, h * 0.7), QColor(40, 110, 200), QColor(60, 200, 90),
               true);
    QFont f("Sans");
    f.setBold(true);
    f.setPixelSize(static_cast<int>(h * 0.45));
    p.setFont(f);
    p.setPen(QColor(30, 70, 140));
    // The waves end at h * 1.3 + 21, so the text starts 5 pixels clear of them: at 67.6 for a
    // height of 32.
    p.drawText(QRectF(h * 1.3 + 26, 0, size.width() - h * 1.3 - 26, h),
               Qt::AlignVCenter | Qt::AlignLeft, "Orv Wireless");
    return img;
}

QImage ZintraIconImage(int side) {
    // The same rounded tile as kestrow's, in the wireless demo's blue.
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintIconTile(p, side, QColor(70, 140, 225), QColor(25, 70, 150));
    // The sensor with its straps and radio waves spans about 47 x 30 units around (20.5, 13):
    // centred on the tile and kept inside it.
    p.translate(32, 32);
    p.scale(1.05, 1.05);
    // The last transform applies to points first: (20.5, 13) moves to the origin, stays there
    // under the scale and lands on (32, 32).
    p.translate(-20.5, -13);
    DrawSensor(p, QRectF(0, 8, 26, 20), QColor(235, 240, 250), QColor(90, 230, 120), true);
    p.end();
    return img;
}

QIcon ZintraIcon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(ZintraIconImage(side)));
    return icon;
}

}  // namespace orv
