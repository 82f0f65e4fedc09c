// Cost of CDrawWaveWnd::AddSample plus the repaint it causes, per sample, on the offscreen
// platform: a chunk of samples is added, then the GUI thread runs its events (and so paints
// what the view has flushed) before the next chunk. core_pct is the share of one core the
// view takes at the layout's sample rate. BM_PacedFeed feeds samples at their real rate with
// the figures shown, as kestrow does, and counts the paints a second.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

#include "ui/qt/draw_wave_wnd.h"

namespace {

using orv::CDrawWaveWnd;
using orv::WaveLayout;
using orv::WaveSample;

QApplication& App() {
    static int argc = 1;
    static char name[] = "wave_view_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class PaintCounter : public QObject {
  public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// args: layout (0 Pulse, 1 Wireless), samples per repaint, samples per second to rate.
void BM_AddSampleAndRepaint(benchmark::State& state) {
    App();
    const auto layout = state.range(0) == 0 ? WaveLayout::Pulse : WaveLayout::Wireless;
    const int chunk = static_cast<int>(state.range(1));
    const double rate = static_cast<double>(state.range(2));
    CDrawWaveWnd view(layout);
    view.resize(800, 300);
    view.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.installEventFilter(&counter);

    long samples = 0;
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i < chunk; ++i, ++samples) {
            view.AddSample(static_cast<WaveSample>(128 + 100 * std::sin(samples * 0.04)));
        }
        QCoreApplication::processEvents();
    }
    const double cpuPerSample = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(samples);
    state.counters["us_per_sample"] = cpuPerSample * 1e6;
    state.counters["core_pct"] = cpuPerSample * rate * 100.0;
    state.counters["paints_per_chunk"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    view.removeEventFilter(&counter);
}

// args: samples per second, seconds. One sample per timer tick, as the sensor sends them.
void BM_PacedFeed(benchmark::State& state) {
    App();
    const int rate = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    CDrawWaveWnd view(WaveLayout::Pulse);
    view.resize(800, 300);
    view.show();
    view.SetPulseRate(72);
    view.SetAmplitude(120);
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.installEventFilter(&counter);
    for (auto _ : state) {
        long samples = 0;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer clock;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Catch up with the clock, so a late tick adds the samples that were due.
            const long due = clock.elapsed() * rate / 1000;
            for (; samples < due; ++samples) {
                view.AddSample(static_cast<WaveSample>(128 + 100 * std::sin(samples * 0.04)));
            }
            if (clock.elapsed() >= seconds * 1000) loop.quit();
        });
        clock.start();
        tick.start(1000 / rate > 0 ? 1000 / rate : 1);
        const double cpuStart = ThreadCpuSeconds();
        loop.exec();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        state.counters["core_pct"] = 100.0 * cpu / seconds;
        state.counters["paints_per_s"] = static_cast<double>(counter.paints) / seconds;
        state.counters["us_per_sample"] = 1e6 * cpu / static_cast<double>(samples);
    }
    view.removeEventFilter(&counter);
}

}  // namespace

BENCHMARK(BM_PacedFeed)
    ->ArgNames({"rate", "seconds"})
    ->Args({200, 5})  // kestrow at 200 samples/s
    ->Args({500, 5})  // kestrow at 500 samples/s
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSampleAndRepaint)
    ->ArgNames({"wireless", "chunk", "rate"})
    ->Args({0, 1, 500})       // kestrow: every sample repainted on its own, 500 samples/s
    ->Args({1, 1, 10000})     // zintra, worst case: a repaint per sample at 10,000 samples/s
    ->Args({1, 10, 10000})    // zintra: ten samples (about one frame) per repaint
    ->Args({1, 170, 10000});  // zintra: repaints at about 60 per second
