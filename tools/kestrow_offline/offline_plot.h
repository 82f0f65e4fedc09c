#pragma once
// A picture of an offline run: the wave with the beats the robust estimate found (and the beat
// list's flagged intervals), and below it the rate the dialog showed and the robust rate over
// time (seconds, bpm, a legend); and a picture of the beat list: its tachogram and Poincare plot.
// DrawPlot and DrawHrvPlot say what to draw on any canvas; WritePng draws into a PNG file with
// the system's imaging:
// a QImage with QPainter on Linux (a QGuiApplication must exist; the offscreen platform will do),
// GDI+ on Windows. No display is needed. One thread at a time.
#include <functional>
#include <string>
#include <vector>

#include "tools/kestrow_offline/offline_run.h"
#include "tools/kestrow_offline/plot_canvas.h"

namespace orv {

inline constexpr int kPlotWidth = 1600;
inline constexpr int kPlotHeight = 900;

// The stretch of the run drawn, in seconds from the first sample; toS <= fromS: to the end.
struct PlotRange {
    double fromS = 0;
    double toS = 0;
};

// Draws samples[0, result.samplesUsed) within range on a white kPlotWidth x kPlotHeight canvas.
// Beats are marked where they lie at least 4 pixels apart on average.
void DrawPlot(IPlotCanvas& canvas, const std::vector<int>& samples, const OfflineResult& result,
              const std::string& title, PlotRange range = {});

// Draws the plot and writes a PNG to path; false with the reason in error when the file cannot
// be written.
bool WritePlot(const std::vector<int>& samples, const OfflineResult& result,
               const std::string& title, const std::string& path, std::string& error,
               PlotRange range = {});

// The beat list on a white kPlotWidth x kPlotHeight canvas: above, every interval over time, the
// flagged ones marked by their flag; below, the Poincare plot of successive normal intervals with
// the SD1/SD2 ellipse, and the whole recording's figures beside it. hrv.kept holds the beats.
void DrawHrvPlot(IPlotCanvas& canvas, const OfflineHrvResult& hrv, const std::string& title);
bool WriteHrvPlot(const OfflineHrvResult& hrv, const std::string& title, const std::string& path,
                  std::string& error);

// A kPlotWidth x kPlotHeight PNG at path of what draw puts on a white canvas; false with the
// reason in error. Each system's imaging implements it.
bool WritePng(const std::string& path, const std::function<void(IPlotCanvas&)>& draw,
              std::string& error);

}  // namespace orv
