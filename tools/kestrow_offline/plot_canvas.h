#pragma once
// What the offline plot needs of a drawing surface: lines, paths, rectangles, dots and text on a
// white picture that is saved as PNG. The plot's logic (what to draw where) is written once
// against this; Qt (QPainter on a QImage) and Windows (GDI+) each draw it.
// Coordinates are pixels from the top left; text is placed by its baseline.
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct PlotColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct PlotPoint {
    double x = 0, y = 0;
};

struct PlotRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    PlotPoint center() const { return {left + width / 2, top + height / 2}; }
};

class IPlotCanvas {
  public:
    virtual ~IPlotCanvas() = default;

    // Outlines take the pen; rectangles and dots are filled with the brush when one is set.
    virtual void SetPen(PlotColor color, double width) = 0;
    virtual void SetBrush(PlotColor color) = 0;
    virtual void ClearBrush() = 0;
    virtual void SetBold(bool bold) = 0;
    // Drawing stays inside the rectangle until ClearClip.
    virtual void Clip(const PlotRect& rect) = 0;
    virtual void ClearClip() = 0;

    virtual void Line(PlotPoint a, PlotPoint b) = 0;
    // Connected lines through the points (nothing for fewer than two).
    virtual void Polyline(const std::vector<PlotPoint>& points) = 0;
    virtual void Rect(const PlotRect& rect) = 0;
    virtual void Ellipse(PlotPoint center, double rx, double ry) = 0;
    // Text in the pen's colour; upward: turned a quarter left, reading bottom to top, with at the
    // start of its baseline.
    virtual void Text(PlotPoint at, const std::string& utf8, bool upward = false) = 0;

    virtual double TextWidth(const std::string& utf8) = 0;
    virtual double TextHeight() = 0;
    virtual double TextAscent() = 0;
};

}  // namespace orv
