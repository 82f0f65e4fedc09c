/*
 * Lays out and draws the picture of an offline run on an abstract canvas. DrawPlot turns the
 * requested seconds into a sample range, then builds two panels over the same time span: the wave
 * with its beats above, both rates below, and the legend last, on top. The helpers place their
 * points through the panel's mapping from seconds and values to canvas coordinates. Pen, brush and
 * clip are state of the shared canvas, so each helper sets its own pen, and those that set a brush
 * clear it before they return.
 */
#include "tools/kestrow_offline/offline_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv {
namespace {

constexpr PlotColor kWaveColor{60, 60, 60};
constexpr PlotColor kBeatColor{220, 40, 40};
constexpr PlotColor kShownColor{30, 90, 200};
constexpr PlotColor kRobustColor{20, 150, 60};
constexpr PlotColor kUntrustedColor{170, 170, 170};
constexpr PlotColor kGridColor{225, 225, 225};
constexpr PlotColor kBlack{0, 0, 0};

// A tick step of 1, 2 or 5 times a power of ten that gives about `count` ticks over span.
double TickStep(double span, int count) {
    // span must be above zero for the logarithm. A span of 43 with count 12 gives raw 3.58 and
    // power 1, so the step is 5; a raw step of 7 passes all three and gets 10.
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

// A tick label: up to six significant digits, as "%g" gives them.
std::string Number(double v) {
    char buf[32];
    // Adding steps up can leave a tiny remainder where zero is meant; it is printed as a plain 0.
    std::snprintf(buf, sizeof buf, "%.6g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

// One panel: a plot rectangle with value ranges and the mapping into it.
struct Panel {
    PlotRect area;
    // Both ranges must be wider than zero, since X and Y divide by them; DrawPlot sees to that. Y
    // counts up from the bottom edge because canvas coordinates grow downwards.
    double x0, x1, y0, y1;
    double X(double x) const { return area.left + (x - x0) / (x1 - x0) * area.width; }
    double Y(double y) const { return area.bottom() - (y - y0) / (y1 - y0) * area.height; }

    void DrawAxes(IPlotCanvas& c, const std::string& yLabel, bool timeLabels) const {
        const double xs = TickStep(x1 - x0, 12), ys = TickStep(y1 - y0, 6);
        // Starts at the first multiple of the step inside the range, so labels are round numbers
        // even when the range begins at an odd time. The small allowance keeps a last tick that
        // rounding has pushed just past the end.
        for (double x = std::ceil(x0 / xs) * xs; x <= x1 + 1e-9; x += xs) {
            c.SetPen(kGridColor, 1);
            c.Line({X(x), area.top}, {X(x), area.bottom()});
            if (!timeLabels) continue;
            c.SetPen(kBlack, 1);
            const std::string t = Number(x);
            c.Text({X(x) - c.TextWidth(t) / 2.0, area.bottom() + c.TextHeight()}, t);
        }
        for (double y = std::ceil(y0 / ys) * ys; y <= y1 + 1e-9; y += ys) {
            c.SetPen(kGridColor, 1);
            c.Line({area.left, Y(y)}, {area.right(), Y(y)});
            c.SetPen(kBlack, 1);
            const std::string t = Number(y);
            c.Text({area.left - c.TextWidth(t) - 6, Y(y) + c.TextAscent() / 2.0}, t);
        }
        c.SetPen(kBlack, 1);
        c.Rect(area);
        c.Text({area.left - 58, area.center().y + c.TextWidth(yLabel) / 2.0}, yLabel, true);
        if (timeLabels) {
            const std::string t = "time (s)";
            c.Text({area.center().x - c.TextWidth(t) / 2.0, area.bottom() + 2.2 * c.TextHeight()},
                   t);
        }
    }
};

// The wave over samples [first, last) as one vertical stroke per pixel column (lowest to highest
// sample in it), so an hour draws as fast as a minute.
void DrawWave(IPlotCanvas& c, const Panel& w, const std::vector<int>& samples, std::int64_t first,
              std::int64_t last) {
    c.SetPen(kWaveColor, 1);
    const int columns = static_cast<int>(w.area.width);
    const auto span = static_cast<double>(last - first);
    std::vector<PlotPoint> path;
    path.reserve(static_cast<size_t>(columns) * 2 + 1);
    for (int col = 0; col < columns; ++col) {
        // With 14800 samples on 1480 columns, column 3 covers samples 30 to 39. With fewer samples
        // than columns the bounds may coincide, so the end is set at least one past the start and
        // neighbouring columns repeat a sample.
        const auto from = first + static_cast<std::int64_t>(col * span / columns);
        const auto to = std::min(
            last,
            std::max(from + 1, first + static_cast<std::int64_t>((col + 1) * span / columns)));
        if (from >= to) continue;
        const auto [lo, hi] = std::minmax_element(samples.begin() + from, samples.begin() + to);
        const double x = w.area.left + col + 0.5;
        if (path.empty()) path.push_back({x, w.Y(*lo)});
        path.push_back({x, w.Y(*lo)});
        path.push_back({x, w.Y(*hi)});
    }
    c.Polyline(path);
}

// A mark on every beat in [first, last), on the highest sample close before it: the estimate
// times a beat on the filtered wave, a little after the recorded peak.
void DrawBeats(IPlotCanvas& c, const Panel& w, const std::vector<int>& samples,
               const std::vector<std::int64_t>& beats, std::int64_t first, std::int64_t last) {
    c.SetPen(kBeatColor, 1.5);
    c.SetBrush(kBeatColor);
    for (std::int64_t b : beats) {
        // The beats must be in rising order, as the loop stops at the first one past the range.
        if (b < first) continue;
        if (b >= last) break;
        // At 200 Hz the search runs from 33 samples before the beat to 5 after it, about 165 ms
        // back and 25 ms on. Both ends are held to the drawn range, which contains the beat, so
        // there is at least one sample to pick.
        const auto from = samples.begin() + std::max<std::int64_t>(first, b - kOfflineRateHz / 6);
        const auto top =
            std::max_element(from, samples.begin() + std::min(last, b + kOfflineRateHz / 40 + 1));
        c.Ellipse({w.X(static_cast<double>(top - samples.begin()) / kOfflineRateHz), w.Y(*top)},
                  2.5, 2.5);
    }
    c.ClearBrush();
}

// Goes through all blocks, also those outside the drawn time; the clip set by the caller cuts them
// off.
void DrawRates(IPlotCanvas& c, const Panel& r, const OfflineResult& result) {
    // Steps: a shown rate holds until the next block changes it; a block without one breaks it.
    c.SetPen(kShownColor, 2);
    std::vector<PlotPoint> shown;
    for (const OfflineBlock& b : result.blocks) {
        if (b.pulseRate <= 0) {
            c.Polyline(shown);
            shown.clear();
            continue;
        }
        // A rate beyond the scale is drawn on the panel's edge instead of vanishing.
        const double x = r.X(b.Seconds()), y = r.Y(std::clamp<double>(b.pulseRate, r.y0, r.y1));
        // Carries the old rate across to the new time before stepping: 70 at 10 s, then 75 at 12
        // s, gives the points (10, 70), (12, 70) and (12, 75).
        if (!shown.empty()) shown.push_back({x, shown.back().y});
        shown.push_back({x, y});
    }
    // Draws the stretch still open after the last block.
    c.Polyline(shown);
    for (const OfflineBlock& b : result.blocks) {
        // A rate of zero means the window gave none, so there is no dot.
        if (b.robust.bpm <= 0) continue;
        const PlotPoint at{r.X(b.Seconds()), r.Y(std::clamp(b.robust.bpm, r.y0, r.y1))};
        c.SetPen(b.robust.confident ? kRobustColor : kUntrustedColor, 1.5);
        if (b.robust.confident)
            c.SetBrush(kRobustColor);
        else
            c.ClearBrush();
        c.Ellipse(at, 3.5, 3.5);
    }
    c.ClearBrush();
}

// The legend hangs from its top right corner and grows to the left and downwards, as wide as its
// longest text on this canvas. The row count 5 stands in both the box height and the loop, so a
// new item means changing both.
void DrawLegend(IPlotCanvas& c, PlotPoint at, bool beatsMarked) {
    const double line = c.TextHeight() + 4;
    struct Item {
        const char* text;
        PlotColor color;
        int kind;  // 0 line, 1 filled dot, 2 open dot, 3 beat mark
    };
    const Item items[] = {{"wave (samples)", kWaveColor, 0},
                          {beatsMarked ? "beat found by the robust estimate"
                                       : "beats: too many to mark here (--plot-range)",
                           kBeatColor, 3},
                          {"pulse rate shown by the dialog (its pulse-rate rule)", kShownColor, 0},
                          {"robust rate of the 1720-sample window, trusted", kRobustColor, 1},
                          {"robust rate, not trusted", kUntrustedColor, 2}};
    double width = 0;
    for (const Item& i : items) width = std::max(width, c.TextWidth(i.text));
    const PlotRect box{at.x - width - 50, at.y, width + 44, line * 5 + 8};
    c.SetPen(kBlack, 1);
    c.SetBrush({255, 255, 255, 230});
    c.Rect(box);
    for (int k = 0; k < 5; ++k) {
        const Item& i = items[k];
        const double y = box.top + 4 + line * (k + 0.5);
        const PlotPoint mark{box.left + 18, y};
        c.SetPen(i.color, i.kind == 0 ? 2 : 1.5);
        if (i.kind == 1 || i.kind == 3)
            c.SetBrush(i.color);
        else
            c.ClearBrush();
        if (i.kind == 0)
            c.Line({mark.x - 10, mark.y}, {mark.x + 10, mark.y});
        else
            c.Ellipse(mark, 3.5, 3.5);
        c.SetPen(kBlack, 1);
        c.Text({box.left + 36, y + c.TextAscent() / 2.0 - 1}, i.text);
    }
    c.ClearBrush();
}

}  // namespace

void DrawPlot(IPlotCanvas& c, const std::vector<int>& samples, const OfflineResult& result,
              const std::string& title, PlotRange range) {
    // Held to the samples actually at hand, so no index below can run past the vector.
    const std::int64_t used =
        std::clamp<std::int64_t>(result.samplesUsed, 0, static_cast<std::int64_t>(samples.size()));
    // Seconds to a sample index: 2.5 s is sample 500, and a time past the end becomes the end of
    // the run.
    const auto At = [used](double s) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(s * kOfflineRateHz), 0, used);
    };
    const std::int64_t first = At(range.fromS);
    const std::int64_t last = range.toS > range.fromS ? At(range.toS) : used;
    const double x0 = static_cast<double>(first) / kOfflineRateHz;
    // At least one second wide, so that an empty or very short stretch still has a time axis to
    // divide by.
    const double x1 = std::max(x0 + 1.0, static_cast<double>(last) / kOfflineRateHz);

    c.SetPen(kBlack, 1);
    c.SetBold(true);
    c.Text({90, 28}, title);
    c.SetBold(false);

    // The sensor's full range serves when there is nothing to draw; otherwise the scale fits the
    // stretch shown. A flat wave gets a range of one unit, which keeps the mapping from dividing
    // by zero.
    int lo = 0, hi = result.is16Bit ? 511 : 255;
    if (last > first) {
        const auto [a, b] = std::minmax_element(samples.begin() + first, samples.begin() + last);
        lo = *a;
        hi = std::max(*b, *a + 1);
    }
    // Five per cent of room on either side: samples from 100 to 300 get a scale from 90 to 310.
    const double margin = 0.05 * (hi - lo);
    const Panel wave{{90, 45, kPlotWidth - 120, 430}, x0, x1, lo - margin, hi + margin};
    wave.DrawAxes(c, "sample", false);
    // Only beats in the drawn stretch count, so a narrower range can bring the marks back. The
    // panel is 1480 pixels wide, which allows 370 of them.
    const auto shownBeats = std::count_if(result.beats.begin(), result.beats.end(),
                                          [&](std::int64_t b) { return b >= first && b < last; });
    // Marks closer than 4 pixels would hide the wave: narrow the range to see them.
    const bool markBeats = shownBeats * 4 <= static_cast<std::int64_t>(wave.area.width);
    // Set after the axes, whose labels lie outside the panel, and lifted before the next panel is
    // drawn.
    c.Clip(wave.area);
    if (last > first) DrawWave(c, wave, samples, first, last);
    if (markBeats) DrawBeats(c, wave, samples, result.beats, first, last);
    c.ClearClip();

    // The scale ends 20 above the highest rate of the whole run, between 140 and 260 bpm: a peak
    // of 150 gives 170. The starting value of 120 keeps low rates from being stretched over the
    // whole panel.
    double top = 120;
    for (const OfflineBlock& b : result.blocks)
        top = std::max({top, static_cast<double>(b.pulseRate), b.robust.bpm});
    const Panel rates{{90, 500, kPlotWidth - 120, 330}, x0, x1, 20, std::min(260.0, top + 20)};
    rates.DrawAxes(c, "pulse rate (bpm)", true);
    c.Clip(rates.area);
    DrawRates(c, rates, result);
    c.ClearClip();
    // Drawn after the rates so that its box covers them. It is told whether beats were marked,
    // since its text then differs.
    DrawLegend(c, {rates.area.right() - 8, rates.area.top + 8}, markBeats);
}

}  // namespace orv
