#pragma once
// CDrawWaveWnd: the live wave panel of both programs, a Qt widget over WaveSweep.
//
// Threads: the widget lives on the GUI thread, which alone paints, resizes and destroys it.
// AddSample may run on any thread (zintra's communication manager calls it); every other
// operation is safe on any thread too. The feed's mutex guards the sweep; painting copies what it
// draws under it and draws outside it, and repaints are only ever requested on the GUI
// thread (from another thread the damage is gathered and one queued flush is posted).
// The owner stops every feeding thread before destroying the widget.
//
// Cost: the damage of every change is gathered (a column range and a few text rectangles,
// nothing allocated) and handed to Qt at most once every two screen refreshes (33 ms), so a
// burst of samples costs one paint. A paint draws only the wave segments and texts that meet what
// it repaints; each figure's recent values stay laid out, so a figure that goes back and forth
// among a few values (zintra's latest sample) is not laid out again on every paint.
#include <QBasicTimer>
#include <QFont>
#include <QPen>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "wave/refresh_pace.h"
#include "wave/wave_feed.h"

class QThread;

namespace orv {

class CDrawWaveWnd : public QWidget {
  public:
    explicit CDrawWaveWnd(WaveLayout layout, QWidget* parent = nullptr);
    ~CDrawWaveWnd() override;
    CDrawWaveWnd(const CDrawWaveWnd&) = delete;
    CDrawWaveWnd& operator=(const CDrawWaveWnd&) = delete;

    void AddSample(WaveSample v);
    // AddSample for each of count samples in turn, under one lock and one clock reading.
    void AddSamples(const WaveSample* v, int count);
    void SetSamples(const WaveSample* samples, int count);
    void Clear();
    void SetScale(float x, float y);
    void SetFrozen(bool on);
    void SetPulseRate(int value);
    void SetAmplitude(int value);
    void SetHrv(const HrvText& text);

    // A copy of the current state (figures, held samples, text rectangles).
    WaveSweep Snapshot() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The flush posted by a change made on another thread.
    void customEvent(QEvent* event) override;
    // The end of the wait between two flushes.
    void timerEvent(QTimerEvent* event) override;

  private:
    // A figure's text, laid out.
    struct StaticText {
        std::string text;
        QStaticText laidOut;
    };
    // The values of one figure laid out lately; the oldest gives way when it is full.
    struct LaidOutTexts {
        std::vector<StaticText> recent;
        size_t next = 0;
    };
    static constexpr size_t kLaidOutPerFigure = 256;

    // After a change: asks for a flush when the feed says so (from another thread, by a posted
    // event).
    void AskFlush(bool ask);
    // Hands the gathered damage to Qt now, or when a refresh interval has passed since the
    // last time. GUI thread.
    void ScheduleFlush();
    void FlushPending();
    void Apply(const GatheredDamage& damage);
    void Draw(QPainter& painter, const QRegion& area);
    void DrawWave(QPainter& painter, const QRegion& area);
    void DrawText(QPainter& painter, const WaveText& text);
    const QStaticText& LaidOut(const WaveText& text);
    const QPen& PenFor(WaveColor color);

    QThread* const guiThread_;
    CWaveFeed feed_;          // any thread
    QBasicTimer flushTimer_;  // GUI thread only, like everything below
    RefreshPace pace_;
    bool unseenDamage_ = false;  // the whole view was marked while nothing was shown
    WavePicture picture_;
    std::vector<QPoint> run_;  // one unbroken stretch of the wave
    std::array<LaidOutTexts, kWaveTextSlots> texts_;
    QFont font_;
    std::array<QPen, 4> pens_;  // white, red, blue, green
};

}  // namespace orv
