#include "ui/qt/draw_wave_wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/ui/qt/qt_app.h"
#include "ui/qt/dialog_font.h"

namespace orv {
namespace {

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255),
    kGreen(0, 128, 0);

// A shown view of the given client size; the clock stands still so no rate is measured
// unless a test moves it.
class WaveViewTest : public ::testing::Test {
  protected:
    WaveViewTest() { TestApp(); }

    CDrawWaveWnd& Make(WaveLayout layout, int width = 800, int height = 300) {
        view_ = std::make_unique<CDrawWaveWnd>(layout);
        view_->resize(width, height);
        view_->show();
        return *view_;
    }
    QImage Render() {
        QImage image(view_->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        view_->render(&image);
        return image;
    }
    static int Count(const QImage& image, const QRect& area, const QColor& color) {
        int n = 0;
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            for (int x = clipped.left(); x <= clipped.right(); ++x) {
                n += image.pixelColor(x, y) == color;
            }
        }
        return n;
    }
    static QRect ToQRect(const WaveRect& r) {
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Which pixels of area are white, row by row.
    static std::vector<bool> WhiteIn(const QImage& image, const QRect& area) {
        std::vector<bool> white;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                white.push_back(image.pixelColor(x, y) == kWhite);
            }
        }
        return white;
    }
    // The white pixels of text as the view must write it: bold 16-pixel Song, one line at the
    // top left of area, clipped to it.
    static std::vector<bool> TextPixels(const QSize& size, const QRect& area, const QString& text) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(SongFont(16, QFont::Bold));
        p.setPen(Qt::white);
        p.setClipRect(area);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        p.end();
        return WhiteIn(image, area);
    }

    FakeClock clock_{1000};
    ScopedClock useClock_{clock_};
    std::unique_ptr<CDrawWaveWnd> view_;
};

TEST_F(WaveViewTest, ReferenceLinesSitAtTheirRowsInEachLayout) {
    struct Case {
        WaveLayout layout;
        std::vector<int> rows;
        QColor color;
    };
    // 300 pixels high: the Pulse baseline is row 299, the Wireless baseline row 292.
    for (const Case& c : {Case{WaveLayout::Pulse, {52, 291}, kRed},
                          Case{WaveLayout::Wireless, {36, 164, 292}, kBlue}}) {
        Make(c.layout, 500, 300);
        const QImage image = Render();
        int lineRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (Count(image, QRect(0, y, 500, 1), c.color) == 500) ++lineRows;
        }
        EXPECT_EQ(lineRows, static_cast<int>(c.rows.size()));
        for (int y : c.rows) {
            EXPECT_EQ(Count(image, QRect(0, y, 500, 1), c.color), 500) << "row " << y;
        }
        EXPECT_EQ(Count(image, image.rect(), kBlack) + 500 * static_cast<int>(c.rows.size()),
                  500 * 300);
    }
}

TEST_F(WaveViewTest, OneSampleDrawsNothingAndTwoDrawOneSegmentFromXZeroToOne) {
    CDrawWaveWnd& view = Make(WaveLayout::Pulse);
    view.AddSample(10);
    EXPECT_EQ(Count(Render(), QRect(0, 0, 800, 300), kWhite), 0);

    view.AddSample(20);
    const QImage image = Render();
    EXPECT_EQ(image.pixelColor(0, 299 - 10), kWhite);
    EXPECT_EQ(image.pixelColor(1, 299 - 20), kWhite);
    EXPECT_GT(Count(image, QRect(0, 0, 2, 300), kWhite), 2);
    EXPECT_EQ(Count(image, QRect(2, 0, 798, 300), kWhite), 0);
}

TEST_F(WaveViewTest, SweepRestartsAtTheLeftEdgeAfterCapacitySamples) {
    CDrawWaveWnd& view = Make(WaveLayout::Pulse, 800, 300);
    EXPECT_EQ(view.Snapshot().capacity, 800);
    for (int i = 0; i < 800; ++i) view.AddSample(100);
    EXPECT_EQ(Render().pixelColor(799, 199), kWhite);

    view.AddSample(200);  // the 801st clears the panel and becomes the first of the sweep
    EXPECT_EQ(view.Snapshot().pointCount, 1);
    EXPECT_EQ(Count(Render(), QRect(0, 0, 800, 300), kWhite), 0);

    view.AddSample(200);
    const QImage image = Render();
    EXPECT_EQ(Count(image, QRect(0, 99, 2, 1), kWhite), 2);
    EXPECT_EQ(Count(image, QRect(2, 0, 798, 300), kWhite), 0);

    view.resize(1500, 300);
    Render();
    EXPECT_EQ(view.Snapshot().capacity, 1024);
}

TEST_F(WaveViewTest, SetSamplesKeepsOnlyWhatFitsAcrossTheWindow) {
    CDrawWaveWnd& view = Make(WaveLayout::Pulse, 800, 300);
    std::vector<WaveSample> many(2048, 50);
    view.SetSamples(many.data(), static_cast<int>(many.size()));
    const WaveSweep state = view.Snapshot();
    EXPECT_EQ(state.pointCount, 800);
    EXPECT_EQ(state.points[800], 0);
    const QImage image = Render();
    EXPECT_EQ(Count(image, QRect(0, 249, 800, 1), kWhite), 800);
}

TEST_F(WaveViewTest, FrozenViewDrawsGreenLineAtLowestOfSamplesOneOnward) {
    CDrawWaveWnd& view = Make(WaveLayout::Pulse, 800, 300);
    view.SetFrozen(true);
    const std::vector<WaveSample> window{5, 100, 60, 80};
    view.SetSamples(window.data(), 4);
    QImage image = Render();
    EXPECT_EQ(Count(image, QRect(0, 299 - 60, 800, 1), kGreen), 800);  // drawn over the wave
    EXPECT_EQ(Count(image, QRect(0, 299 - 5, 800, 1), kGreen), 0);

    view.AddSample(1);  // ignored while frozen
    EXPECT_EQ(view.Snapshot().pointCount, 4);

    view.SetScale(1.0f, 0.5f);
    EXPECT_EQ(Count(Render(), QRect(0, 299 - 30, 800, 1), kGreen), 800);

    view.SetSamples(window.data(), 1);  // no sample 1: the line lies above the panel
    EXPECT_EQ(Count(Render(), QRect(0, 0, 800, 300), kGreen), 0);
    view.SetFrozen(false);
    view.SetSamples(window.data(), 4);
    EXPECT_EQ(Count(Render(), QRect(0, 0, 800, 300), kGreen), 0);
}

TEST_F(WaveViewTest, FiguresAreWrittenOnlyWhenNonzero) {
    using Setter = std::function<void(CDrawWaveWnd&)>;
    struct Case {
        const char* name;
        WaveLayout layout;
        Setter set;
        QString text;  // empty: nothing may be written
        WaveRect WaveSweep::*rect;
    };
    const Case cases[] = {
        {"pulse rate", WaveLayout::Pulse, [](CDrawWaveWnd& v) { v.SetPulseRate(75); }, "PR: 75",
         &WaveSweep::prRect},
        {"negative pulse rate", WaveLayout::Pulse, [](CDrawWaveWnd& v) { v.SetPulseRate(-5); },
         "PR: -5", &WaveSweep::prRect},
        {"pulse rate back to 0", WaveLayout::Pulse,
         [](CDrawWaveWnd& v) { v.SetPulseRate(75), v.SetPulseRate(0); }, "", &WaveSweep::prRect},
        {"amplitude", WaveLayout::Pulse, [](CDrawWaveWnd& v) { v.SetAmplitude(190); },
         QString::fromUtf8("幅值: 190"), &WaveSweep::ampRect},
        {"wireless pulse rate", WaveLayout::Wireless, [](CDrawWaveWnd& v) { v.SetPulseRate(75); },
         "PR: 75", &WaveSweep::prRect},
        {"wireless negative pulse rate", WaveLayout::Wireless,
         [](CDrawWaveWnd& v) { v.SetPulseRate(-5); }, "", &WaveSweep::prRect},
        {"latest sample", WaveLayout::Wireless, [](CDrawWaveWnd& v) { v.AddSample(0); }, "0",
         &WaveSweep::rateRect},
    };
    for (const Case& c : cases) {
        CDrawWaveWnd& view = Make(c.layout, 800, 300);
        c.set(view);
        QImage image = Render();
        const QRect area = ToQRect(view.Snapshot().*c.rect);
        if (c.text.isEmpty()) {
            EXPECT_EQ(Count(image, image.rect(), kWhite), 0) << c.name;
            continue;
        }
        EXPECT_EQ(WhiteIn(image, area), TextPixels(image.size(), area, c.text)) << c.name;
        const int inside = Count(image, area, kWhite);
        EXPECT_GT(inside, 0) << c.name;
        EXPECT_EQ(Count(image, image.rect(), kWhite), inside) << c.name;
    }
}

TEST_F(WaveViewTest, SampleRateFigureCountsSamplesOverTheElapsedTicks) {
    struct Case {
        Tick spanMs;
        QString text;
    };
    for (const Case& c : {Case{1000, "200pt/s"}, Case{1010, "198pt/s"}}) {
        CDrawWaveWnd& view = Make(WaveLayout::Pulse, 800, 300);
        const Tick start = clock_.Now();
        for (int i = 0; i < 200; ++i) {
            clock_.Set(start + static_cast<Tick>(5 * i));
            view.AddSample(0);
        }
        EXPECT_EQ(Count(Render(), QRect(0, 0, 800, 40), kWhite), 0);
        clock_.Set(start + c.spanMs);
        view.AddSample(0);
        const QImage image = Render();
        const QRect area = ToQRect(view.Snapshot().rateRect);
        EXPECT_EQ(area, QRect(4, 0, 156, 30));
        EXPECT_EQ(WhiteIn(image, area), TextPixels(image.size(), area, c.text)) << c.spanMs;
        EXPECT_GT(Count(image, area, kWhite), 0);
    }
}

// What the screen holds after the view's own, partial paints.
QImage OnScreen(QWidget& view) {
    return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Gathers the areas the view's paints were asked to repaint while recording (render() paints
// too, into the test's image).
class PaintedArea : public QObject {
  public:
    QRegion area;
    bool recording = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (recording && e->type() == QEvent::Paint) area += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Runs the GUI thread's events for a little longer than the view's flush interval (33 ms),
// so the gathered damage is flushed and painted.
void PaintPending() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Each paint draws only the wave segments and texts that meet its area, and a new sample's area
// spans only the rows its stretch of wave covers; the screen must hold exactly what a paint of
// the whole panel draws, inside the repainted areas and outside them.
TEST_F(WaveViewTest, PartialRepaintsDrawWhatAWholePaintDrawsInTheirArea) {
    struct Case {
        WaveLayout layout;
        float xScale;
        int batch;
    };
    for (const Case& c : {Case{WaveLayout::Pulse, 1.0f, 1}, Case{WaveLayout::Pulse, 1.0f, 7},
                          Case{WaveLayout::Pulse, 3.0f, 5}, Case{WaveLayout::Wireless, 1.0f, 10}}) {
        CDrawWaveWnd& view = Make(c.layout, 400, 300);
        view.SetScale(c.xScale, 1.0f);
        view.resize(401, 300);  // the capacity follows the scale at the next resize
        PaintPending();
        PaintedArea painted;
        view.installEventFilter(&painted);
        int n = 0, checked = 0;
        // A sweep and a half, with figures changing on the way and the rate measured.
        for (int round = 0; n < 600; ++round) {
            for (int i = 0; i < c.batch; ++i, ++n) {
                clock_.Advance(5);
                view.AddSample(static_cast<WaveSample>(128 + 110 * std::sin(n * 0.05) + (n % 7)));
            }
            if (round % 9 == 0) view.SetPulseRate(60 + round % 40);
            if (round % 13 == 0) view.SetAmplitude(100 + round);
            if (n / 37 == (n - c.batch) / 37) continue;  // look every 37 samples or so
            painted.recording = true;
            PaintPending();
            painted.recording = false;
            // Inside the repainted areas and outside them (where the last paints left what
            // still holds), the screen is what a paint of the whole panel draws.
            const QImage screen = OnScreen(view), whole = Render();
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    ASSERT_EQ(screen.pixel(x, y), whole.pixel(x, y))
                        << "at " << x << "," << y << " after " << n << " samples in batches of "
                        << c.batch << ", x scale " << c.xScale
                        << (painted.area.contains(QPoint(x, y)) ? ", repainted" : "");
                }
            }
            checked += painted.area.isEmpty() ? 0 : 1;
            painted.area = QRegion();
        }
        EXPECT_GT(checked, 10);
        view.removeEventFilter(&painted);
    }
}

TEST(DialogFont, SongFontHasTheChineseGlyphsAndSaneBaseUnits) {
    TestApp();
    const QFont font = SongFont(16, QFont::Bold);
    const QFontMetrics metrics(font);
    for (QChar ch : QString::fromUtf8("幅值采样波形打开串口"))
        EXPECT_TRUE(metrics.inFont(ch)) << int{ch.unicode()};
    const DialogBaseUnits base = MeasureDialogBaseUnits(SongFont(12));
    EXPECT_GT(base.baseX, 3);
    EXPECT_GE(base.baseY, 12);
    EXPECT_EQ(DialogRectToPixels({4, 8, 8, 16}, base),
              QRect(base.baseX, base.baseY, base.baseX, base.baseY));
}

}  // namespace
}  // namespace orv
