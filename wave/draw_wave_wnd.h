#pragma once
// CDrawWaveWnd: the live wave panel of both programs, a Qt widget over WaveSweep.
//
// Threads: the widget lives on the GUI thread, which alone paints, resizes and destroys it.
// AddSample may run on any thread (zintra's communication manager calls it); every other
// operation is safe on any thread too. A mutex guards the sweep; painting copies what it
// draws under it and draws outside it, and repaints are only ever requested on the GUI
// thread (from another thread the damage is gathered and one queued flush is posted).
// The owner stops every feeding thread before destroying the widget.
#include <QFont>
#include <QRegion>
#include <QWidget>
#include <mutex>
#include <vector>

#include "wave/wave_sweep.h"

class QThread;

namespace orv {

class CDrawWaveWnd : public QWidget {
  public:
    explicit CDrawWaveWnd(WaveLayout layout, QWidget* parent = nullptr);
    ~CDrawWaveWnd() override;
    CDrawWaveWnd(const CDrawWaveWnd&) = delete;
    CDrawWaveWnd& operator=(const CDrawWaveWnd&) = delete;

    void AddSample(WaveSample v);
    void SetSamples(const WaveSample* samples, int count);
    void Clear();
    void SetScale(float x, float y);
    void SetFrozen(int flag);
    void SetPulseRate(int value);
    void SetAmplitude(int value);

    // A copy of the current state (figures, held samples, text rectangles).
    WaveSweep Snapshot() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The flush posted by a change made on another thread.
    void customEvent(QEvent* event) override;

  private:
    // Damage gathered under the mutex, applied on the GUI thread.
    struct Pending {
        bool all = false;
        QRegion region;
        bool Empty() const { return !all && region.isEmpty(); }
    };
    class Collector;

    template <class Change>
    void Modify(Change&& change);
    void FlushPending();
    void Apply(const Pending& pending);
    void Draw(QPainter& painter);

    QThread* const guiThread_;
    mutable std::mutex mutex_;
    WaveSweep sweep_;           // guarded by mutex_
    Pending pending_;           // guarded by mutex_
    bool flushPosted_ = false;  // guarded by mutex_
    WavePicture picture_;       // GUI thread only
    std::vector<QPoint> run_;   // GUI thread only: one unbroken stretch of the wave
    QFont font_;
};

}  // namespace orv
