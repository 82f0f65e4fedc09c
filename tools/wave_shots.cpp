// wave-shots [folder]: draws the wave view in both layouts with a synthetic pulse wave and
// writes wave-pulse.png, wave-pulse-frozen.png and wave-wireless.png into folder (default: .).
// Runs without a display: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "ui/qt/draw_wave_wnd.h"

namespace {

constexpr const char* kUsage =
    "usage: wave-shots [FOLDER]\n"
    "Draws the wave view in both layouts with a synthetic pulse wave and writes wave-pulse.png,\n"
    "wave-pulse-frozen.png and wave-wireless.png into FOLDER (default: the current folder).\n";

using orv::WaveSample;

// One beat of a wrist pulse: a quick rise, a slower fall and a small second hump, 0..1.
double BeatShape(double phase) {
    const double rise = std::exp(-std::pow((phase - 0.15) / 0.06, 2.0));
    const double notch = 0.35 * std::exp(-std::pow((phase - 0.42) / 0.08, 2.0));
    const double tail = phase > 0.15 ? 0.4 * std::exp(-(phase - 0.15) / 0.35) : 0.0;
    return (rise + notch + tail) / 1.4;
}

// n samples at 200 per second, 75 beats per minute, between low and high.
std::vector<WaveSample> PulseWave(int n, int low, int high) {
    std::vector<WaveSample> out;
    for (int i = 0; i < n; ++i) {
        const double phase = std::fmod(i / 160.0, 1.0);
        out.push_back(static_cast<WaveSample>(low + (high - low) * BeatShape(phase)));
    }
    return out;
}

bool Save(orv::CDrawWaveWnd& view, const QDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    const bool ok = view.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "wave-shots", kUsage))
        return *status;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;

    // A steady 200 samples per second on a fake clock, so the rate figure reads 200pt/s.
    orv::FakeClock clock(1000);
    orv::ScopedClock useClock(clock);
    bool ok = true;

    orv::CDrawWaveWnd pulse(orv::WaveLayout::Pulse);
    pulse.resize(800, 300);
    pulse.show();
    for (WaveSample s : PulseWave(1000, 40, 230)) {
        pulse.AddSample(s);
        clock.Advance(5);
    }
    pulse.SetPulseRate(75);
    pulse.SetAmplitude(190);
    ok &= Save(pulse, dir, "wave-pulse.png");

    const std::vector<WaveSample> window = PulseWave(1500, 60, 200);
    pulse.SetFrozen(true);
    pulse.SetSamples(window.data(), static_cast<int>(window.size()));
    ok &= Save(pulse, dir, "wave-pulse-frozen.png");

    orv::CDrawWaveWnd wireless(orv::WaveLayout::Wireless);
    wireless.resize(800, 300);
    wireless.show();
    for (WaveSample s : PulseWave(650, 20, 250)) wireless.AddSample(s);
    ok &= Save(wireless, dir, "wave-wireless.png");
    return ok ? 0 : 1;
}
