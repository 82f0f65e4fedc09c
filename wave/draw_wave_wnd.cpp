/*
 * Shows the wave in a Qt widget that can be fed from any thread. Each change that may need
 * repainting goes through Modify, which runs it on sweep_ under mutex_ while a Collector gathers
 * the damage in pending_. On the GUI thread the damage is applied at once; another thread posts an
 * event, and customEvent applies it later. paintEvent copies the picture under the same mutex and
 * draws after releasing it.
 */
#include "wave/draw_wave_wnd.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <utility>

#include "wave/dialog_font.h"

namespace orv {
namespace {

// QRect wants a size, not a far corner: left 10 and right 40 give a width of 30.
QRect ToQRect(const WaveRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor ToQColor(WaveColor c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// Adds what the sweep asks to repaint to the pending damage; used under the mutex.
class CDrawWaveWnd::Collector : public WaveDamage {
  public:
    explicit Collector(Pending& pending) : pending_(pending) {}
    void Invalidate(const WaveRect& area) override {
        if (!pending_.all && !area.IsEmpty()) pending_.region += ToQRect(area);
    }
    void InvalidateStrip(int left, int right) override {
        if (!pending_.all && right > left) {
            // The sweep names only columns, so the strip gets the greatest widget height; update()
            // clips it to the real one.
            pending_.region += QRect(left, 0, right - left, QWIDGETSIZE_MAX);
        }
    }
    void InvalidateAll() override {
        pending_.all = true;
        // The region no longer matters once everything is due, and the tests above ignore later
        // additions.
        pending_.region = QRegion();
    }

  private:
    Pending& pending_;
};

// The constructing thread becomes guiThread_, which Modify compares against. No lock is needed
// yet, as no other thread can know the object.
CDrawWaveWnd::CDrawWaveWnd(WaveLayout layout, QWidget* parent)
    : QWidget(parent),
      guiThread_(QThread::currentThread()),
      sweep_(layout),
      font_(SongFont(16, QFont::Bold)) {
    // The paint fills the whole panel itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    sweep_.OnCreate();
    sweep_.OnSize(width());
}

CDrawWaveWnd::~CDrawWaveWnd() {
    std::lock_guard lock(mutex_);
    sweep_.OnDestroy();
}

// On the GUI thread this also takes damage other threads have left, so their event may later find
// nothing, which is harmless. flushPosted_ limits the queue to one event: fifty changes from a
// worker before the GUI runs post just the first.
template <class Change>
void CDrawWaveWnd::Modify(Change&& change) {
    const bool onGui = QThread::currentThread() == guiThread_;
    Pending now;
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        Collector damage(pending_);
        change(sweep_, damage);
        if (onGui) {
            now = std::exchange(pending_, Pending{});
        } else if (!flushPosted_ && !pending_.Empty()) {
            flushPosted_ = true;
            post = true;
        }
    }
    // Applied outside the lock, so mutex_ is not held during calls into Qt.
    if (onGui) {
        Apply(now);
    } else if (post) {
        // A bare wake-up: customEvent never reads it, so what crosses threads is only what
        // mutex_ guards, not what Qt's own event queue lock hands over.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
}

void CDrawWaveWnd::customEvent(QEvent*) { FlushPending(); }

void CDrawWaveWnd::FlushPending() {
    Pending now;
    {
        std::lock_guard lock(mutex_);
        now = std::exchange(pending_, Pending{});
        // Cleared under the same lock that takes the damage. A change arriving just after sees
        // false and posts a new event, so none is left waiting.
        flushPosted_ = false;
    }
    Apply(now);
}

void CDrawWaveWnd::Apply(const Pending& pending) {
    if (pending.all) {
        update();
    } else if (!pending.region.isEmpty()) {
        update(pending.region);
    }
}

void CDrawWaveWnd::AddSample(WaveSample v) {
    Modify([v](WaveSweep& s, WaveDamage& d) { s.AddSample(v, d); });
}

void CDrawWaveWnd::SetSamples(const WaveSample* samples, int count) {
    Modify([=](WaveSweep& s, WaveDamage& d) { s.SetSamples(samples, count, d); });
}

// Bypasses Modify and gathers no damage, so the screen changes only with a later repaint.
void CDrawWaveWnd::Clear() {
    std::lock_guard lock(mutex_);
    sweep_.Clear();
}

void CDrawWaveWnd::SetScale(float x, float y) {
    Modify([=](WaveSweep& s, WaveDamage& d) { s.SetScale(x, y, d); });
}

void CDrawWaveWnd::SetFrozen(int flag) {
    Modify([=](WaveSweep& s, WaveDamage& d) { s.SetFrozen(flag, d); });
}

void CDrawWaveWnd::SetPulseRate(int value) {
    Modify([=](WaveSweep& s, WaveDamage& d) { s.SetPulseRate(value, d); });
}

void CDrawWaveWnd::SetAmplitude(int value) {
    Modify([=](WaveSweep& s, WaveDamage& d) { s.SetAmplitude(value, d); });
}

WaveSweep CDrawWaveWnd::Snapshot() const {
    std::lock_guard lock(mutex_);
    return sweep_;
}

void CDrawWaveWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    std::lock_guard lock(mutex_);
    // Only the width concerns the sweep here; paintEvent passes the height each time.
    sweep_.OnSize(width());
}

void CDrawWaveWnd::paintEvent(QPaintEvent*) {
    {
        std::lock_guard lock(mutex_);
        // Filling picture_ is all that happens under the lock, so a thread adding samples need not
        // wait for the drawing.
        sweep_.Paint(WaveRect{0, 0, width(), height()}, picture_);
    }
    QPainter painter(this);
    Draw(painter);
}

// Reads picture_ alone, never sweep_, and so needs no lock. Later steps cover earlier ones, ending
// with the texts.
void CDrawWaveWnd::Draw(QPainter& painter) {
    const WaveRect& c = picture_.client;
    painter.fillRect(ToQRect(c), Qt::black);
    for (const WaveLevelLine& line : picture_.levels) {
        painter.setPen(QPen(ToQColor(line.color), 1));
        painter.drawLine(0, line.y, c.right, line.y);
    }

    painter.setPen(QPen(ToQColor(kWaveWhite), 1));
    run_.clear();
    const auto drawRun = [&] {
        if (run_.size() > 1) painter.drawPolyline(run_.data(), static_cast<int>(run_.size()));
        run_.clear();
    };
    for (const WaveVertex& v : picture_.wave) {
        // A moveTo vertex ends the current polyline and begins another, leaving a gap: A, B, C,
        // then moveTo D, E draws A-B-C and D-E. A lone vertex draws nothing.
        if (v.moveTo) drawRun();
        run_.emplace_back(v.x, v.y);
    }
    drawRun();

    if (picture_.showLowest) {
        painter.setPen(QPen(ToQColor(picture_.lowest.color), 1));
        painter.drawLine(0, picture_.lowest.y, c.right, picture_.lowest.y);
    }

    painter.setFont(font_);
    painter.setPen(ToQColor(kWaveWhite));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    for (const WaveText& text : picture_.texts) {
        const QRect r = ToQRect(text.rect);
        // Without save and restore the intersected clips would add up, and a text beside an
        // earlier one would vanish.
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromUtf8(text.text.data(), static_cast<int>(text.text.size())));
        painter.restore();
    }
}

}  // namespace orv
