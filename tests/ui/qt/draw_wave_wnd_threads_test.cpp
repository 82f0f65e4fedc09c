#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/ui/qt/qt_app.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// zintra's manager thread feeds the view while the GUI thread paints, resizes, clears and
// reloads it; the sweep must stay whole and the feeder's repaints must reach the GUI thread.
TEST(WaveViewThreads, FeedingFromAnotherThreadWhileTheGuiPaintsResizesAndReloads) {
    TestApp();
    CDrawWaveWnd view(WaveLayout::Wireless);
    view.resize(600, 300);
    view.show();
    QImage image(1000, 300, QImage::Format_RGB32);
    const std::vector<WaveSample> stored(1500, 7);

    // The feeder runs until both sides have done enough work to overlap many times.
    constexpr int kSamples = 20000;
    constexpr int kRounds = 200;
    std::atomic<int> rounds{0};
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (int i = 0; i < kSamples || rounds.load() < kRounds; ++i) {
            view.AddSample(static_cast<WaveSample>(i % 251));
        }
        fed.store(true);
    });
    for (int round = 0; !fed.load(); rounds.store(++round)) {
        QCoreApplication::processEvents();
        view.render(&image);
        view.resize(round % 2 ? 400 : 900, 300);
        if (round % 7 == 0) {
            view.Clear();
            view.SetSamples(stored.data(), static_cast<int>(stored.size()));
        }
    }
    feeder.join();

    const WaveSweep state = view.Snapshot();
    EXPECT_GE(state.pointCount, 1);
    EXPECT_LE(state.pointCount, WaveSweep::kMaxPoints);

    // A sample from another thread is painted once the GUI thread runs its events, within the
    // view's flush interval of the last flush.
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.installEventFilter(&counter);
    std::thread([&] { view.AddSample(250); }).join();
    EXPECT_EQ(view.Snapshot().points[static_cast<size_t>(view.Snapshot().pointCount - 1)], 250);
    for (int i = 0; i < 100 && counter.paints == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(counter.paints, 0);
    view.removeEventFilter(&counter);
}

}  // namespace
}  // namespace orv
