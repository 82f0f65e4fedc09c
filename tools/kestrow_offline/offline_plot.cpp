/*
 * Draws the two pictures of a run on an IPlotCanvas: the wave with its beats above the pulse
 * rates, and the interval plots with the variability figures. DrawPlot and DrawHrvPlot choose the
 * layout and value ranges and build Panels, which turn values into pixels; the helpers draw
 * through those. The Write functions pass the drawing to WritePng as a callback. Pen, brush and
 * clip are state shared on the canvas, so each helper sets the pen it needs, and filled shapes and
 * clipped panels are followed by a clear. Wave positions are sample indexes, divided by
 * kOfflineRateHz to give seconds.
 */
#include "tools/kestrow_offline/offline_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orv {
namespace {

constexpr PlotColor kWaveColor{60, 60, 60};
constexpr PlotColor kBeatColor{220, 40, 40};
constexpr PlotColor kShownColor{30, 90, 200};
constexpr PlotColor kRobustColor{20, 150, 60};
constexpr PlotColor kUntrustedColor{170, 170, 170};
constexpr PlotColor kGridColor{225, 225, 225};
constexpr PlotColor kBlack{0, 0, 0};
constexpr PlotColor kFlaggedColor{230, 130, 0};
constexpr PlotColor kNnColor{30, 90, 200};

// A tick step of 1, 2 or 5 times a power of ten that gives about `count` ticks over span.
double TickStep(double span, int count) {
    // The span must be above zero for the logarithm; the panels below see to that with minimum
    // widths and margins. A span of 300 with 12 ticks gives raw 25 and power 10; 10 and 20 are too
    // small, so the step is 50.
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    // Reached when raw lies above five times the power: 7 gives a step of 10.
    return 10.0 * power;
}

// A tick label: up to six significant digits, as "%g" gives them.
std::string Number(double v) {
    char buf[32];
    // Adding up steps can leave a tiny remainder where a tick should be zero; it is shown as 0.
    std::snprintf(buf, sizeof buf, "%.6g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

// One panel: a plot rectangle with value ranges and the mapping into it.
struct Panel {
    PlotRect area;
    // The values at the left, right, bottom and top edges. Each pair must differ, since the
    // mapping divides by the difference.
    double x0, x1, y0, y1;
    double X(double x) const { return area.left + (x - x0) / (x1 - x0) * area.width; }
    // Canvas y grows downwards, so y0 maps to the bottom edge and y1 to the top.
    double Y(double y) const { return area.bottom() - (y - y0) / (y1 - y0) * area.height; }

    // xLabel empty: no labels under the x ticks either.
    void DrawAxes(IPlotCanvas& c, const std::string& yLabel, const std::string& xLabel) const {
        const bool timeLabels = !xLabel.empty();
        const double xs = TickStep(x1 - x0, 12), ys = TickStep(y1 - y0, 6);
        // Starts at the first multiple of the step inside the range: from 12 with a step of 5 the
        // first tick is 15. The small allowance at the end keeps a tick that lies on the edge when
        // rounding has pushed it slightly over.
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
        // The frame comes after the grid, so that the grid lines do not cover it.
        c.SetPen(kBlack, 1);
        c.Rect(area);
        c.Text({area.left - 58, area.center().y + c.TextWidth(yLabel) / 2.0}, yLabel, true);
        if (timeLabels)
            c.Text(
                {area.center().x - c.TextWidth(xLabel) / 2.0, area.bottom() + 2.2 * c.TextHeight()},
                xLabel);
    }
};

// The wave over samples [first, last) as one vertical stroke per pixel column (lowest to highest
// sample in it), so an hour draws as fast as a minute.
void DrawWave(IPlotCanvas& c, const Panel& w, const std::vector<int>& samples, std::int64_t first,
              std::int64_t last) {
    c.SetPen(kWaveColor, 1);
    // One column per pixel: for 12000 samples over 1000 columns each takes 12, so column 1 covers
    // samples 12 to 23. With fewer samples than columns, from + 1 still gives each column one
    // sample, and neighbouring columns repeat it.
    const int columns = static_cast<int>(w.area.width);
    const auto span = static_cast<double>(last - first);
    std::vector<PlotPoint> path;
    path.reserve(static_cast<size_t>(columns) * 2 + 1);
    for (int col = 0; col < columns; ++col) {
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
    // The columns are joined in one line, each from its lowest to its highest sample and on to the
    // next column's lowest, so the wave has no gaps.
    c.Polyline(path);
}

// A mark on every beat in [first, last), on the highest sample close before it: the estimate
// times a beat on the filtered wave, a little after the recorded peak.
void DrawBeats(IPlotCanvas& c, const Panel& w, const std::vector<int>& samples,
               const std::vector<std::int64_t>& beats, std::int64_t first, std::int64_t last) {
    c.SetPen(kBeatColor, 1.5);
    c.SetBrush(kBeatColor);
    // Relies on the beats being in ascending order, since it stops at the first one past the
    // range.
    for (std::int64_t b : beats) {
        if (b < first) continue;
        if (b >= last) break;
        // Searches from 33 samples before the beat to 5 after it: for a beat at 1000, samples 967
        // to 1005. The limits first and last keep the search inside the drawn stretch and so
        // inside the vector.
        const auto from = samples.begin() + std::max<std::int64_t>(first, b - kOfflineRateHz / 6);
        const auto top =
            std::max_element(from, samples.begin() + std::min(last, b + kOfflineRateHz / 40 + 1));
        c.Ellipse({w.X(static_cast<double>(top - samples.begin()) / kOfflineRateHz), w.Y(*top)},
                  2.5, 2.5);
    }
    c.ClearBrush();
}

// A ring on the peak of every beat that ends a flagged interval of the beat list, in [first,
// last): the beat list keeps its times in its own clock (--rate), the plot counts 200 a second.
void DrawFlagged(IPlotCanvas& c, const Panel& w, const std::vector<int>& samples,
                 const OfflineResult& result, std::int64_t first, std::int64_t last) {
    c.SetPen(kFlaggedColor, 2);
    c.ClearBrush();
    for (const HrvBeat& b : result.hrv.kept) {
        if (!b.HasInterval() || b.IsNn()) continue;
        // Time times the list's rate gives the sample index back. With --rate 100 a beat at 3.0 s
        // is sample 300, which the plot's clock puts at 1.5 s.
        const auto at = static_cast<std::int64_t>(std::lround(b.timeS * result.hrv.rateHz));
        // Also guards the lookup in samples below, as last is never beyond their end.
        if (at < first || at >= last) continue;
        c.Ellipse(
            {w.X(static_cast<double>(at) / kOfflineRateHz), w.Y(samples[static_cast<size_t>(at)])},
            6, 6);
    }
}

void DrawRates(IPlotCanvas& c, const Panel& r, const OfflineResult& result) {
    // Steps: a shown rate holds until the next block changes it; a block without one breaks it.
    c.SetPen(kShownColor, 2);
    // The stretch of the line being built. It is drawn when a block without a rate ends it and
    // once more after the loop; either time it may be empty, so a canvas must accept an empty
    // Polyline.
    std::vector<PlotPoint> shown;
    for (const OfflineBlock& b : result.blocks) {
        if (b.pulseRate <= 0) {
            c.Polyline(shown);
            shown.clear();
            continue;
        }
        const double x = r.X(b.Seconds()), y = r.Y(std::clamp<double>(b.pulseRate, r.y0, r.y1));
        // First goes across at the old rate to the new block's time, then up or down to the new
        // rate, which makes the step.
        if (!shown.empty()) shown.push_back({x, shown.back().y});
        shown.push_back({x, y});
    }
    c.Polyline(shown);
    for (const OfflineBlock& b : result.blocks) {
        if (b.robust.bpm <= 0) continue;
        // A rate outside the scale is drawn on the panel's edge instead of being lost to the clip.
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

// The point at is near the box's top right corner: the box grows to the left and down from it, its
// width set by the widest text in the canvas's font.
void DrawLegend(IPlotCanvas& c, PlotPoint at, bool beatsMarked) {
    const double line = c.TextHeight() + 4;
    struct Item {
        const char* text;
        PlotColor color;
        int kind;  // 0 line, 1 filled dot, 2 open dot, 3 beat mark, 4 ring
    };
    const Item items[] = {{"wave (samples)", kWaveColor, 0},
                          {beatsMarked ? "beat found by the robust estimate"
                                       : "beats: too many to mark here (--plot-range)",
                           kBeatColor, 3},
                          {"interval flagged by the beat list (not normal)", kFlaggedColor, 4},
                          {"pulse rate shown by the dialog (its pulse-rate rule)", kShownColor, 0},
                          {"robust rate of the 1720-sample window, trusted", kRobustColor, 1},
                          {"robust rate, not trusted", kUntrustedColor, 2}};
    // Must equal the number of items above: the box height and the drawing loop go by it.
    constexpr int kItems = 6;
    double width = 0;
    for (const Item& i : items) width = std::max(width, c.TextWidth(i.text));
    const PlotRect box{at.x - width - 50, at.y, width + 44, line * kItems + 8};
    c.SetPen(kBlack, 1);
    c.SetBrush({255, 255, 255, 230});
    c.Rect(box);
    for (int k = 0; k < kItems; ++k) {
        const Item& i = items[k];
        const double y = box.top + 4 + line * (k + 0.5);
        const PlotPoint mark{box.left + 18, y};
        c.SetPen(i.color, i.kind == 0 || i.kind == 4 ? 2 : 1.5);
        if (i.kind == 1 || i.kind == 3)
            c.SetBrush(i.color);
        else
            c.ClearBrush();
        if (i.kind == 0)
            c.Line({mark.x - 10, mark.y}, {mark.x + 10, mark.y});
        else
            c.Ellipse(mark, i.kind == 4 ? 6 : 3.5, i.kind == 4 ? 6 : 3.5);
        c.SetPen(kBlack, 1);
        c.Text({box.left + 36, y + c.TextAscent() / 2.0 - 1}, i.text);
    }
    c.ClearBrush();
}

}  // namespace

void DrawPlot(IPlotCanvas& c, const std::vector<int>& samples, const OfflineResult& result,
              const std::string& title, PlotRange range) {
    // The run may have stopped before the end of the recording. Clamping to the samples at hand
    // keeps the indexes below inside the vector.
    const std::int64_t used =
        std::clamp<std::int64_t>(result.samplesUsed, 0, static_cast<std::int64_t>(samples.size()));
    // Seconds to a sample index, held within the run: with 6000 samples used, 45 s would be 9000
    // and becomes 6000. A range wholly past the end thus gives first equal to last, and the wave
    // is skipped.
    const auto At = [used](double s) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(s * kOfflineRateHz), 0, used);
    };
    const std::int64_t first = At(range.fromS);
    // A range whose end is not above its start means no end was set, so the plot runs to the last
    // sample used.
    const std::int64_t last = range.toS > range.fromS ? At(range.toS) : used;
    const double x0 = static_cast<double>(first) / kOfflineRateHz;
    // At least one second wide, so that the panel never divides by zero on an empty or very short
    // stretch.
    const double x1 = std::max(x0 + 1.0, static_cast<double>(last) / kOfflineRateHz);

    c.SetPen(kBlack, 1);
    c.SetBold(true);
    c.Text({90, 28}, title);
    c.SetBold(false);

    // The sensor's full range stands in when there are no samples to measure.
    int lo = 0, hi = result.is16Bit ? 511 : 255;
    if (last > first) {
        const auto [a, b] = std::minmax_element(samples.begin() + first, samples.begin() + last);
        lo = *a;
        // A flat wave at 100 gets the range 100 to 101, since the panel needs a height above zero.
        hi = std::max(*b, *a + 1);
    }
    const double margin = 0.05 * (hi - lo);
    const Panel wave{{90, 45, kPlotWidth - 120, 430}, x0, x1, lo - margin, hi + margin};
    wave.DrawAxes(c, "sample", "");
    // Counts the beats in the drawn stretch alone, so narrowing the range can bring the marks
    // back: 200 beats need a panel 800 pixels wide.
    const auto shownBeats = std::count_if(result.beats.begin(), result.beats.end(),
                                          [&](std::int64_t b) { return b >= first && b < last; });
    // Marks closer than 4 pixels would hide the wave: narrow the range to see them.
    const bool markBeats = shownBeats * 4 <= static_cast<std::int64_t>(wave.area.width);
    c.Clip(wave.area);
    if (last > first) DrawWave(c, wave, samples, first, last);
    if (markBeats) DrawBeats(c, wave, samples, result.beats, first, last);
    // Drawn last, so that the rings lie on top of the wave and the beat marks.
    DrawFlagged(c, wave, samples, result, first, last);
    c.ClearClip();

    // Sets the top of the rate scale: at least 140 bpm, at most 260. The blocks of the whole run
    // count, also those outside the drawn range, so the scale is the same whatever stretch is
    // shown.
    double top = 120;
    for (const OfflineBlock& b : result.blocks)
        top = std::max({top, static_cast<double>(b.pulseRate), b.robust.bpm});
    // Same left edge, width and time range as the wave panel, so that a moment lies at the same x
    // in both and the time labels here serve the two.
    const Panel rates{{90, 500, kPlotWidth - 120, 330}, x0, x1, 20, std::min(260.0, top + 20)};
    rates.DrawAxes(c, "pulse rate (bpm)", "time (s)");
    c.Clip(rates.area);
    DrawRates(c, rates, result);
    c.ClearClip();
    // After the clip is cleared and over the rates; its nearly opaque box keeps the text readable.
    DrawLegend(c, {rates.area.right() - 8, rates.area.top + 8}, markBeats);
}

bool WritePlot(const std::vector<int>& samples, const OfflineResult& result,
               const std::string& title, const std::string& path, std::string& error,
               PlotRange range) {
    return WritePng(
        path, [&](IPlotCanvas& c) { DrawPlot(c, samples, result, title, range); }, error);
}

namespace {

// The colour of each flag on the tachogram; normal intervals are kNnColor.
PlotColor FlagColor(BeatFlag f) {
    switch (f) {
        case BeatFlag::Ectopic:
            return {220, 40, 40};
        case BeatFlag::Missed:
            return {230, 130, 0};
        case BeatFlag::Extra:
            return {170, 40, 190};
        default:
            return {140, 140, 140};  // the signal's own flags: dropout, clipped, flat
    }
}

void DrawTachogram(IPlotCanvas& c, const OfflineHrvResult& hrv) {
    // The lows start huge and the highs at zero, so a kind that does not occur leaves values that
    // the steps below can tell. end starts at 1 to give the time axis a width without beats.
    double lo = 1e9, hi = 0, end = 1, flaggedLo = 1e9, flaggedHi = 0;
    for (const HrvBeat& b : hrv.kept) {
        end = std::max(end, b.timeS);
        if (!b.HasInterval()) continue;
        // Normal and flagged intervals keep separate extremes, as the normal ones alone set the
        // basic scale.
        double& l = b.IsNn() ? lo : flaggedLo;
        double& h = b.IsNn() ? hi : flaggedHi;
        l = std::min(l, b.intervalMs);
        h = std::max(h, b.intervalMs);
    }
    // Holds when there is no normal interval or when they are all equal; a fixed scale is used
    // then.
    if (hi <= lo) lo = 400, hi = 1200;
    // Flagged intervals widen the scale up to half and 1.6 times the normal ones (an ectopic
    // pair fits); those beyond (a dropout's seconds) sit on the edge.
    lo = std::min(lo, std::max(flaggedLo, 0.5 * lo));
    // With normal intervals of 800 to 1000 ms and flagged ones of 300 to 2500, the scale becomes
    // 400 to 1600. Without flagged intervals the starting values leave both ends as they were.
    hi = std::max(hi, std::min(flaggedHi, 1.6 * hi));
    const double margin = 0.15 * (hi - lo) + 10;
    const Panel p{{90, 45, kPlotWidth - 120, 400}, 0, end, lo - margin, hi + margin};
    p.DrawAxes(c, "interval (ms)", "time (s)");
    c.Clip(p.area);
    const auto At = [&](const HrvBeat& b) {
        // Clamped to the panel's range with its margin, so that an interval beyond it still shows
        // on the edge.
        return PlotPoint{p.X(b.timeS), p.Y(std::clamp(b.intervalMs, p.y0, p.y1))};
    };
    c.SetPen(kNnColor, 1);
    c.SetBrush(kNnColor);
    for (const HrvBeat& b : hrv.kept)
        if (b.IsNn()) c.Ellipse(At(b), 1.8, 1.8);
    // A second pass, so that the rings of the flagged intervals are not covered by dots.
    for (const HrvBeat& b : hrv.kept) {
        if (!b.HasInterval() || b.IsNn()) continue;
        c.SetPen(FlagColor(b.flag), 2);
        c.ClearBrush();
        c.Ellipse(At(b), 5, 5);
    }
    c.ClearBrush();
    c.ClearClip();
}

// Successive normal intervals against each other, the identity line and the ellipse of SD1
// (across it) and SD2 (along it) around the mean.
void DrawPoincare(IPlotCanvas& c, const OfflineHrvResult& hrv, const PlotRect& area) {
    double lo = 1e9, hi = 0;
    for (const HrvBeat& b : hrv.kept) {
        if (!b.IsNn()) continue;
        lo = std::min(lo, b.intervalMs);
        hi = std::max(hi, b.intervalMs);
    }
    if (hi <= lo) lo = 400, hi = 1200;
    const double margin = 0.1 * (hi - lo) + 10;
    // Both axes take the same range, so equal intervals fall on the identity line.
    const Panel p{area, lo - margin, hi + margin, lo - margin, hi + margin};
    p.DrawAxes(c, "next interval (ms)", "interval (ms)");
    c.Clip(area);
    c.SetPen(kGridColor, 1);
    c.Line({p.X(p.x0), p.Y(p.x0)}, {p.X(p.x1), p.Y(p.x1)});
    c.SetPen(kNnColor, 1);
    c.SetBrush(kNnColor);
    // Both neighbours must be normal: normal, ectopic, normal gives no point, because the two
    // normal intervals do not follow each other. Starting at 1 also covers an empty list.
    for (size_t i = 1; i < hrv.kept.size(); ++i)
        if (hrv.kept[i].IsNn() && hrv.kept[i - 1].IsNn())
            c.Ellipse({p.X(hrv.kept[i - 1].intervalMs), p.Y(hrv.kept[i].intervalMs)}, 1.8, 1.8);
    c.ClearBrush();
    const HrvFigures& f = hrv.whole;
    if (f.trusted) {
        std::vector<PlotPoint> ring;
        // Steps of five degrees; the last point repeats the first and closes the ring.
        for (int k = 0; k <= 72; ++k) {
            const double a = 2 * std::numbers::pi * k / 72;
            // A point of the ellipse along its own axes, then turned by 45 degrees. At k = 0 it
            // lies on the identity line, the mean plus SD2 over the root of two on both axes; at k
            // = 18 it lies square to it, with x lowered and y raised by SD1 over the root of two.
            const double along = f.sd2Ms * std::cos(a), across = f.sd1Ms * std::sin(a);
            ring.push_back({p.X(f.meanNnMs + (along - across) / std::numbers::sqrt2),
                            p.Y(f.meanNnMs + (along + across) / std::numbers::sqrt2)});
        }
        c.SetPen(kBeatColor, 2);
        c.Polyline(ring);
    }
    c.ClearClip();
}

// The whole recording's figures as lines of text, "--" for those not taken.
void DrawFigures(IPlotCanvas& c, const OfflineHrvResult& hrv, PlotPoint at) {
    const HrvFigures& f = hrv.whole;
    const auto Line = [&](const std::string& name, bool taken, double v, const char* unit,
                          int decimals = 1) {
        // snprintf cuts a text that is too long for the buffer. A measure reads "SDNN 42.0 ms"
        // when taken and "SDNN -- ms" when not.
        char buf[96];
        if (taken)
            std::snprintf(buf, sizeof buf, "%s %.*f %s", name.c_str(), decimals, v, unit);
        else
            std::snprintf(buf, sizeof buf, "%s -- %s", name.c_str(), unit);
        return std::string(buf);
    };
    std::vector<std::string> lines;
    char head[160];
    std::snprintf(head, sizeof head, "%d beats, %d intervals, %d normal (%.1f %% flagged)",
                  hrv.beats, f.intervals, f.nn, 100 * f.flaggedShare);
    lines.emplace_back(head);
    // Starts at 1 to leave out the normal intervals, which the line above already counts.
    for (int k = 1; k < kFlagKinds; ++k) {
        if (hrv.flagCounts[static_cast<size_t>(k)] == 0) continue;
        lines.push_back("  " + std::to_string(hrv.flagCounts[static_cast<size_t>(k)]) + " " +
                        std::string(FlagName(static_cast<BeatFlag>(k))));
    }
    const bool t = f.trusted, s = f.spectral;
    lines.push_back(Line("mean NN", t, f.meanNnMs, "ms"));
    lines.push_back(Line("mean HR", t, f.meanHrBpm, "bpm"));
    lines.push_back(Line("SDNN", t, f.sdnnMs, "ms"));
    lines.push_back(Line("RMSSD", t, f.rmssdMs, "ms"));
    lines.push_back(Line("pNN50", t, f.pnn50Pct, "%"));
    lines.push_back(Line("SD1", t, f.sd1Ms, "ms"));
    lines.push_back(Line("SD2", t, f.sd2Ms, "ms"));
    lines.push_back(Line("LF", s, f.lfMs2, "ms2", 0));
    lines.push_back(Line("HF", s, f.hfMs2, "ms2", 0));
    lines.push_back(Line("LF/HF", s, f.lfHf, "", 2));
    c.SetPen(kBlack, 1);
    c.SetBold(true);
    c.Text(at, "whole recording");
    c.SetBold(false);
    const double line = c.TextHeight() + 3;
    // The heading stands at the given point itself, so the first line goes one line height below
    // it.
    for (size_t i = 0; i < lines.size(); ++i)
        c.Text({at.x, at.y + line * static_cast<double>(i + 1)}, lines[i]);
}

void DrawFlagLegend(IPlotCanvas& c, PlotPoint at) {
    const double line = c.TextHeight() + 4;
    // Runs in step with texts, and the loop's 5 must match both. Dropout stands for clipped and
    // flat too, since FlagColor gives the three one colour.
    const BeatFlag kinds[] = {BeatFlag::Normal, BeatFlag::Ectopic, BeatFlag::Missed,
                              BeatFlag::Extra, BeatFlag::Dropout};
    const char* texts[] = {"normal interval", "ectopic", "missed", "extra",
                           "dropout, clipped or flat signal"};
    for (int k = 0; k < 5; ++k) {
        const PlotPoint mark{at.x + 10, at.y + line * k};
        // The first entry is drawn as the small filled dot of a normal interval and the rest as
        // rings, the same sizes as on the tachogram.
        c.SetPen(k ? FlagColor(kinds[k]) : kNnColor, k ? 2 : 1);
        if (k)
            c.ClearBrush();
        else
            c.SetBrush(kNnColor);
        c.Ellipse(mark, k ? 5 : 1.8, k ? 5 : 1.8);
        c.SetPen(kBlack, 1);
        c.Text({at.x + 24, mark.y + c.TextAscent() / 2.0 - 1}, texts[k]);
    }
    c.ClearBrush();
}

}  // namespace

void DrawHrvPlot(IPlotCanvas& c, const OfflineHrvResult& hrv, const std::string& title) {
    c.SetPen(kBlack, 1);
    c.SetBold(true);
    c.Text({90, 28}, title);
    c.SetBold(false);
    DrawTachogram(c, hrv);
    // A square area: with equal ranges on both axes the identity line then runs at 45 degrees and
    // the ellipse keeps its true shape. It starts at 520, below the tachogram, which ends at 445
    // and needs room for its time labels.
    DrawPoincare(c, hrv, {160, 520, 330, 330});
    DrawFigures(c, hrv, {600, 540});
    DrawFlagLegend(c, {1150, 540});
}

bool WriteHrvPlot(const OfflineHrvResult& hrv, const std::string& title, const std::string& path,
                  std::string& error) {
    return WritePng(
        path, [&](IPlotCanvas& c) { DrawHrvPlot(c, hrv, title); }, error);
}

}  // namespace orv
