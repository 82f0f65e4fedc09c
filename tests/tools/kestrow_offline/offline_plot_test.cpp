// kestrow-offline --plot: a picture of the expected size, written without a display.
#include "tools/kestrow_offline/offline_plot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <sstream>

#include "tests/pulse/estimate/recordings.h"
#include "tests/ui/qt/qt_app.h"

namespace orv {
namespace {

TEST(OfflinePlot, WritesAPictureOfTheExpectedSize) {
    TestApp();
    WaveSettings w;
    w.real = WaveRealism::Typical();
    const std::vector<int> samples = test::Record(w, true, 60).samples;
    OfflineOptions options;
    // The automatic stop would end the run at the first good window; without it the whole 60 s are
    // used, enough for more than 60 beats.
    options.autoStop = false;
    std::ostringstream text;
    const OfflineResult r = RunOffline(samples, options, text);
    ASSERT_GT(r.beats.size(), 60u);

    QTemporaryDir dir;
    const std::string path = dir.filePath("run.png").toStdString();
    std::string error;
    ASSERT_TRUE(WritePlot(samples, r, "run.txt", path, error)) << error;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path)));
    EXPECT_EQ(image.size(), QSize(kPlotWidth, kPlotHeight));
    // Not a blank page: the wave, the marks and the rates draw in several colours.
    int inked = 0, red = 0;
    // Every second pixel in both directions is looked at, so the counts cover about a quarter of
    // the picture.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            inked += c != Qt::white;
            // White also has a high red value, so green and blue must be low for a pixel to count
            // as red.
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_GT(inked, 5000);
    EXPECT_GT(red, 50);

    const std::string part = dir.filePath("part.png").toStdString();
    // A plot range changes what is drawn, not the size of the picture.
    ASSERT_TRUE(WritePlot(samples, r, "run.txt", part, error, PlotRange{10, 20})) << error;
    ASSERT_TRUE(image.load(QString::fromStdString(part)));
    EXPECT_EQ(image.size(), QSize(kPlotWidth, kPlotHeight));

    // The folder does not exist and is not created, so writing fails and the error names the path.
    EXPECT_FALSE(
        WritePlot(samples, r, "run.txt", dir.filePath("missing/run.png").toStdString(), error));
    EXPECT_NE(error.find("missing/run.png"), std::string::npos);
}

}  // namespace
}  // namespace orv
