#include "tools/kestrow_offline/offline_plot.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace orv {
namespace {

const QColor kWaveColor(60, 60, 60);
const QColor kBeatColor(220, 40, 40);
const QColor kShownColor(30, 90, 200);
const QColor kRobustColor(20, 150, 60);
const QColor kUntrustedColor(170, 170, 170);
const QColor kGridColor(225, 225, 225);

// A tick step of 1, 2 or 5 times a power of ten that gives about `count` ticks over span.
double TickStep(double span, int count) {
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

// One panel: a plot rectangle with value ranges and the mapping into it.
struct Panel {
    QRectF area;
    double x0, x1, y0, y1;
    double X(double x) const { return area.left() + (x - x0) / (x1 - x0) * area.width(); }
    double Y(double y) const { return area.bottom() - (y - y0) / (y1 - y0) * area.height(); }

    void DrawAxes(QPainter& p, const QString& yLabel, bool timeLabels) const {
        p.setPen(kGridColor);
        const double xs = TickStep(x1 - x0, 12), ys = TickStep(y1 - y0, 6);
        QFontMetrics fm(p.font());
        for (double x = std::ceil(x0 / xs) * xs; x <= x1 + 1e-9; x += xs) {
            p.setPen(kGridColor);
            p.drawLine(QPointF(X(x), area.top()), QPointF(X(x), area.bottom()));
            if (!timeLabels) continue;
            p.setPen(Qt::black);
            const QString t = QString::number(x, 'g', 6);
            p.drawText(QPointF(X(x) - fm.horizontalAdvance(t) / 2.0, area.bottom() + fm.height()),
                       t);
        }
        for (double y = std::ceil(y0 / ys) * ys; y <= y1 + 1e-9; y += ys) {
            p.setPen(kGridColor);
            p.drawLine(QPointF(area.left(), Y(y)), QPointF(area.right(), Y(y)));
            p.setPen(Qt::black);
            const QString t = QString::number(y, 'g', 6);
            p.drawText(QPointF(area.left() - fm.horizontalAdvance(t) - 6, Y(y) + fm.ascent() / 2.0),
                       t);
        }
        p.setPen(Qt::black);
        p.drawRect(area);
        p.save();
        p.translate(area.left() - 58, area.center().y());
        p.rotate(-90);
        p.drawText(QPointF(-fm.horizontalAdvance(yLabel) / 2.0, 0), yLabel);
        p.restore();
        if (timeLabels) {
            const QString t = QStringLiteral("time (s)");
            p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(t) / 2.0,
                               area.bottom() + 2.2 * fm.height()),
                       t);
        }
    }
};

// The wave over samples [first, last) as one vertical stroke per pixel column (lowest to highest
// sample in it), so an hour draws as fast as a minute.
void DrawWave(QPainter& p, const Panel& w, const std::vector<int>& samples, std::int64_t first,
              std::int64_t last) {
    p.setPen(QPen(kWaveColor, 1));
    const int columns = static_cast<int>(w.area.width());
    const auto span = static_cast<double>(last - first);
    QPainterPath path;
    for (int c = 0; c < columns; ++c) {
        const auto from = first + static_cast<std::int64_t>(c * span / columns);
        const auto to = std::min(
            last, std::max(from + 1, first + static_cast<std::int64_t>((c + 1) * span / columns)));
        if (from >= to) continue;
        const auto [lo, hi] = std::minmax_element(samples.begin() + from, samples.begin() + to);
        const double x = w.area.left() + c + 0.5;
        if (path.elementCount() == 0) path.moveTo(x, w.Y(*lo));
        path.lineTo(x, w.Y(*lo));
        path.lineTo(x, w.Y(*hi));
    }
    p.drawPath(path);
}

// A mark on every beat in [first, last), on the highest sample close before it: the estimate
// times a beat on the filtered wave, a little after the recorded peak.
void DrawBeats(QPainter& p, const Panel& w, const std::vector<int>& samples,
               const std::vector<std::int64_t>& beats, std::int64_t first, std::int64_t last) {
    p.setPen(QPen(kBeatColor, 1.5));
    p.setBrush(kBeatColor);
    for (std::int64_t b : beats) {
        if (b < first) continue;
        if (b >= last) break;
        const auto from = samples.begin() + std::max<std::int64_t>(first, b - kOfflineRateHz / 6);
        const auto top =
            std::max_element(from, samples.begin() + std::min(last, b + kOfflineRateHz / 40 + 1));
        p.drawEllipse(
            QPointF(w.X(static_cast<double>(top - samples.begin()) / kOfflineRateHz), w.Y(*top)),
            2.5, 2.5);
    }
    p.setBrush(Qt::NoBrush);
}

void DrawRates(QPainter& p, const Panel& r, const OfflineResult& result) {
    QPainterPath shown;
    bool started = false;
    for (const OfflineBlock& b : result.blocks) {
        if (b.pulseRate <= 0) {
            started = false;
            continue;
        }
        const double x = r.X(b.Seconds()), y = r.Y(std::clamp<double>(b.pulseRate, r.y0, r.y1));
        // Steps: a shown rate holds until the next block changes it.
        if (started) {
            shown.lineTo(x, shown.currentPosition().y());
            shown.lineTo(x, y);
        } else {
            shown.moveTo(x, y);
        }
        started = true;
    }
    p.setPen(QPen(kShownColor, 2));
    p.drawPath(shown);
    for (const OfflineBlock& b : result.blocks) {
        if (b.robust.bpm <= 0) continue;
        const QPointF at(r.X(b.Seconds()), r.Y(std::clamp(b.robust.bpm, r.y0, r.y1)));
        p.setPen(QPen(b.robust.confident ? kRobustColor : kUntrustedColor, 1.5));
        p.setBrush(b.robust.confident ? QBrush(kRobustColor) : Qt::NoBrush);
        p.drawEllipse(at, 3.5, 3.5);
    }
    p.setBrush(Qt::NoBrush);
}

void DrawLegend(QPainter& p, QPointF at, bool beatsMarked) {
    QFontMetrics fm(p.font());
    const double line = fm.height() + 4;
    struct Item {
        QString text;
        QColor color;
        int kind;  // 0 line, 1 filled dot, 2 open dot, 3 beat mark
    };
    const Item items[] = {
        {QStringLiteral("wave (samples)"), kWaveColor, 0},
        {beatsMarked ? QStringLiteral("beat found by the robust estimate")
                     : QStringLiteral("beats: too many to mark here (--plot-range)"),
         kBeatColor, 3},
        {QStringLiteral("pulse rate shown by the dialog (its pulse-rate rule)"), kShownColor, 0},
        {QStringLiteral("robust rate of the 1720-sample window, trusted"), kRobustColor, 1},
        {QStringLiteral("robust rate, not trusted"), kUntrustedColor, 2}};
    double width = 0;
    for (const Item& i : items) width = std::max<double>(width, fm.horizontalAdvance(i.text));
    const QRectF box(at.x() - width - 50, at.y(), width + 44, line * 5 + 8);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(box);
    for (int k = 0; k < 5; ++k) {
        const Item& i = items[k];
        const double y = box.top() + 4 + line * (k + 0.5);
        const QPointF mark(box.left() + 18, y);
        p.setPen(QPen(i.color, i.kind == 0 ? 2 : 1.5));
        p.setBrush(i.kind == 1 || i.kind == 3 ? QBrush(i.color) : Qt::NoBrush);
        if (i.kind == 0)
            p.drawLine(mark - QPointF(10, 0), mark + QPointF(10, 0));
        else
            p.drawEllipse(mark, 3.5, 3.5);
        p.setPen(Qt::black);
        p.drawText(QPointF(box.left() + 36, y + fm.ascent() / 2.0 - 1), i.text);
    }
    p.setBrush(Qt::NoBrush);
}

}  // namespace

bool WritePlot(const std::vector<int>& samples, const OfflineResult& result,
               const std::string& title, const std::string& path, std::string& error,
               PlotRange range) {
    QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const std::int64_t used =
        std::clamp<std::int64_t>(result.samplesUsed, 0, static_cast<std::int64_t>(samples.size()));
    const auto At = [used](double s) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(s * kOfflineRateHz), 0, used);
    };
    const std::int64_t first = At(range.fromS);
    const std::int64_t last = range.toS > range.fromS ? At(range.toS) : used;
    const double x0 = static_cast<double>(first) / kOfflineRateHz;
    const double x1 = std::max(x0 + 1.0, static_cast<double>(last) / kOfflineRateHz);

    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QPointF(90, 28), QString::fromStdString(title));
    p.setFont(QFont());

    int lo = 0, hi = result.is16Bit ? 511 : 255;
    if (last > first) {
        const auto [a, b] = std::minmax_element(samples.begin() + first, samples.begin() + last);
        lo = *a;
        hi = std::max(*b, *a + 1);
    }
    const double margin = 0.05 * (hi - lo);
    const Panel wave{QRectF(90, 45, kPlotWidth - 120, 430), x0, x1, lo - margin, hi + margin};
    wave.DrawAxes(p, QStringLiteral("sample"), false);
    const auto shownBeats = std::count_if(result.beats.begin(), result.beats.end(),
                                          [&](std::int64_t b) { return b >= first && b < last; });
    // Marks closer than 4 pixels would hide the wave: narrow the range to see them.
    const bool markBeats = shownBeats * 4 <= static_cast<std::int64_t>(wave.area.width());
    p.save();
    p.setClipRect(wave.area);
    if (last > first) DrawWave(p, wave, samples, first, last);
    if (markBeats) DrawBeats(p, wave, samples, result.beats, first, last);
    p.restore();

    double top = 120;
    for (const OfflineBlock& b : result.blocks)
        top = std::max({top, static_cast<double>(b.pulseRate), b.robust.bpm});
    const Panel rates{QRectF(90, 500, kPlotWidth - 120, 330), x0, x1, 20,
                      std::min(260.0, top + 20)};
    rates.DrawAxes(p, QStringLiteral("pulse rate (bpm)"), true);
    p.save();
    p.setClipRect(rates.area);
    DrawRates(p, rates, result);
    p.restore();
    DrawLegend(p, QPointF(rates.area.right() - 8, rates.area.top() + 8), markBeats);
    p.end();

    if (!image.save(QString::fromStdString(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orv
