// The offline pictures drawn with QPainter on a QImage.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "tools/kestrow_offline/offline_plot.h"

namespace orv {
namespace {

QColor ToQt(PlotColor c) { return QColor(c.r, c.g, c.b, c.a); }
QPointF ToQt(PlotPoint p) { return {p.x, p.y}; }

// QPainter itself holds pen, brush, font and clip, so the setters pass straight through and only
// the base font is kept here.
class QtCanvas : public IPlotCanvas {
  public:
    explicit QtCanvas(QImage& image) : painter_(&image), font_(painter_.font()) {
        painter_.setRenderHint(QPainter::Antialiasing);
    }
    void SetPen(PlotColor color, double width) override {
        // Width 1 is the cosmetic one-pixel pen, as QPainter draws a bare colour.
        painter_.setPen(width == 1 ? QPen(ToQt(color)) : QPen(ToQt(color), width));
    }
    void SetBrush(PlotColor color) override { painter_.setBrush(ToQt(color)); }
    void ClearBrush() override { painter_.setBrush(Qt::NoBrush); }
    void SetBold(bool bold) override {
        // Starts from the base font each time, so SetBold(false) brings back the original weight.
        QFont f = font_;
        f.setBold(bold);
        painter_.setFont(f);
    }
    void Clip(const PlotRect& r) override {
        painter_.setClipRect(QRectF(r.left, r.top, r.width, r.height));
    }
    void ClearClip() override { painter_.setClipping(false); }
    void Line(PlotPoint a, PlotPoint b) override { painter_.drawLine(ToQt(a), ToQt(b)); }
    void Polyline(const std::vector<PlotPoint>& points) override {
        if (points.size() < 2) return;
        QPainterPath path(ToQt(points.front()));
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(ToQt(points[i]));
        // drawPath also fills with the current brush, which would colour the area between the
        // curve and its closing line. The brush is put aside for the call and restored for later
        // shapes.
        const QBrush brush = painter_.brush();
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
        painter_.setBrush(brush);
    }
    void Rect(const PlotRect& r) override {
        painter_.drawRect(QRectF(r.left, r.top, r.width, r.height));
    }
    void Ellipse(PlotPoint center, double rx, double ry) override {
        painter_.drawEllipse(ToQt(center), rx, ry);
    }
    void Text(PlotPoint at, const std::string& utf8, bool upward) override {
        const QString text = QString::fromStdString(utf8);
        if (!upward) {
            // drawText takes the baseline start, so no ascent is needed as it is with GDI+.
            painter_.drawText(ToQt(at), text);
            return;
        }
        // save and restore keep the shift and the turn from reaching later drawing; the text
        // itself then starts at the new origin.
        painter_.save();
        painter_.translate(ToQt(at));
        painter_.rotate(-90);
        painter_.drawText(QPointF(0, 0), text);
        painter_.restore();
    }
    double TextWidth(const std::string& utf8) override {
        // Measures with the painter's current font, so the result follows the last SetBold.
        return QFontMetrics(painter_.font()).horizontalAdvance(QString::fromStdString(utf8));
    }
    double TextHeight() override { return QFontMetrics(painter_.font()).height(); }
    double TextAscent() override { return QFontMetrics(painter_.font()).ascent(); }

  private:
    // Declared before font_, which is initialised from it.
    QPainter painter_;
    QFont font_;
};

}  // namespace

bool WritePng(const std::string& path, const std::function<void(IPlotCanvas&)>& draw,
              std::string& error) {
    QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the background has to be filled before drawing.
    image.fill(Qt::white);
    {
        // The painter must end before the image is saved; leaving the scope destroys it.
        QtCanvas canvas(image);
        draw(canvas);
    }
    if (!image.save(QString::fromStdString(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orv
