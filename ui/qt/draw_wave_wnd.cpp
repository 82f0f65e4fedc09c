#include "ui/qt/draw_wave_wnd.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>

#include "ui/qt/dialog_font.h"

namespace orv {
namespace {

// A wave segment is drawn when it reaches this many columns either side of a repainted
// area, so the ends of a partial stretch (where Qt caps a line differently from a join)
// always fall outside it.
constexpr int kSegmentMargin = 2;

QRect ToQRect(const WaveRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor ToQColor(WaveColor c) { return QColor(c.r, c.g, c.b); }

}  // namespace

CDrawWaveWnd::CDrawWaveWnd(WaveLayout layout, QWidget* parent)
    : QWidget(parent),
      guiThread_(QThread::currentThread()),
      feed_(layout),
      font_(SongFont(16, QFont::Bold)),
      pens_{QPen(ToQColor(kWaveWhite), 1), QPen(ToQColor(kWaveRed), 1),
            QPen(ToQColor(kWaveBlue), 1), QPen(ToQColor(kWaveGreen), 1)} {
    // The paint fills the whole panel itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The capacity stays 1024 until the window has a size of its own: Qt sends the first
    // resize when the view is shown.
    feed_.OnCreate();
    run_.reserve(WaveSweep::kMaxPoints * 2);
    picture_.wave.reserve(WaveSweep::kMaxPoints * 2);
    picture_.texts.reserve(kWaveTextSlots);
    picture_.levels.reserve(4);
}

CDrawWaveWnd::~CDrawWaveWnd() { feed_.OnDestroy(); }

void CDrawWaveWnd::AskFlush(bool ask) {
    if (!ask) return;
    if (QThread::currentThread() == guiThread_) {
        ScheduleFlush();
    } else {
        // A bare wake-up: customEvent never reads it, so what crosses threads is only what
        // the feed guards, not what Qt's own event queue lock hands over.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
}

void CDrawWaveWnd::customEvent(QEvent*) { ScheduleFlush(); }

void CDrawWaveWnd::ScheduleFlush() {
    if (flushTimer_.isActive()) return;
    const QWindow* shown = window()->windowHandle();
    if (shown == nullptr || !shown->isExposed()) {
        // Nothing reaches the screen (minimised, unmapped): one repaint of the whole view waits
        // for it to be shown again, and no timer wakes the program meanwhile.
        feed_.TakeDamage();
        if (!unseenDamage_) update();
        unseenDamage_ = true;
        return;
    }
    unseenDamage_ = false;
    const int wait = pace_.WaitMs(RefreshPace::Clock::now());
    if (wait == 0) {
        FlushPending();
        return;
    }
    flushTimer_.start(wait, Qt::PreciseTimer, this);
}

void CDrawWaveWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != flushTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    flushTimer_.stop();
    FlushPending();
}

void CDrawWaveWnd::FlushPending() {
    const GatheredDamage now = feed_.TakeDamage();
    pace_.Flushed(RefreshPace::Clock::now());
    Apply(now);
}

void CDrawWaveWnd::Apply(const GatheredDamage& damage) {
    if (damage.all) {
        update();
        return;
    }
    if (damage.stripRight > damage.stripLeft) {
        const int top = std::max(0, damage.stripTop);
        const int bottom = std::min(height(), damage.stripBottom);
        const int left = std::max(0, damage.stripLeft);
        const int right = std::min(width(), damage.stripRight);
        if (bottom > top && right > left) update(QRect(left, top, right - left, bottom - top));
    }
    for (int i = 0; i < damage.areaCount; ++i)
        update(ToQRect(damage.areas[static_cast<size_t>(i)]));
}

void CDrawWaveWnd::AddSample(WaveSample v) { AddSamples(&v, 1); }

void CDrawWaveWnd::AddSamples(const WaveSample* v, int count) {
    AskFlush(feed_.AddSamples(v, count));
}

void CDrawWaveWnd::SetSamples(const WaveSample* samples, int count) {
    AskFlush(feed_.SetSamples(samples, count));
}

void CDrawWaveWnd::Clear() { feed_.Clear(); }
void CDrawWaveWnd::SetScale(float x, float y) { AskFlush(feed_.SetScale(x, y)); }
void CDrawWaveWnd::SetFrozen(bool on) { AskFlush(feed_.SetFrozen(on)); }
void CDrawWaveWnd::SetPulseRate(int value) { AskFlush(feed_.SetPulseRate(value)); }
void CDrawWaveWnd::SetAmplitude(int value) { AskFlush(feed_.SetAmplitude(value)); }
void CDrawWaveWnd::SetHrv(const HrvText& text) { AskFlush(feed_.SetHrv(text)); }
WaveSweep CDrawWaveWnd::Snapshot() const { return feed_.Snapshot(); }

void CDrawWaveWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    feed_.OnSize(width(), height());
}

void CDrawWaveWnd::paintEvent(QPaintEvent* event) {
    feed_.Paint(WaveRect{0, 0, width(), height()}, picture_);
    QPainter painter(this);
    Draw(painter, event->region());
}

const QPen& CDrawWaveWnd::PenFor(WaveColor color) {
    if (color == kWaveRed) return pens_[1];
    if (color == kWaveBlue) return pens_[2];
    if (color == kWaveGreen) return pens_[3];
    if (color != kWaveWhite) pens_[0] = QPen(ToQColor(color), 1);
    return pens_[0];
}

// Qt clips the drawing to the repainted area; what lies wholly outside it is not drawn at
// all, so every pixel inside comes out as a paint of the whole panel would leave it.
void CDrawWaveWnd::Draw(QPainter& painter, const QRegion& area) {
    const WaveRect& c = picture_.client;
    const QRect bounds = area.boundingRect() & ToQRect(c);
    if (bounds.isEmpty()) return;
    painter.fillRect(bounds, Qt::black);
    const int left = bounds.left(), right = std::min(bounds.right(), c.right);
    for (const WaveLevelLine& line : picture_.levels) {
        painter.setPen(PenFor(line.color));
        painter.drawLine(left, line.y, right, line.y);
    }

    painter.setPen(pens_[0]);
    DrawWave(painter, area);

    if (picture_.showLowest) {
        painter.setPen(PenFor(picture_.lowest.color));
        painter.drawLine(left, picture_.lowest.y, right, picture_.lowest.y);
    }

    painter.setFont(font_);
    painter.setPen(pens_[0]);
    for (const WaveText& text : picture_.texts) {
        if (area.intersects(ToQRect(text.rect))) DrawText(painter, text);
    }
}

void CDrawWaveWnd::DrawWave(QPainter& painter, const QRegion& area) {
    const auto meets = [&area](int from, int to) {
        for (const QRect& r : area) {
            if (to >= r.left() - kSegmentMargin && from <= r.right() + kSegmentMargin) return true;
        }
        return false;
    };
    run_.clear();
    const auto drawRun = [&] {
        if (run_.size() > 1) painter.drawPolyline(run_.data(), static_cast<int>(run_.size()));
        run_.clear();
    };
    const WaveVertex* previous = nullptr;
    for (const WaveVertex& v : picture_.wave) {
        if (v.moveTo) {
            drawRun();
        } else if (previous != nullptr &&
                   meets(std::min(previous->x, v.x), std::max(previous->x, v.x))) {
            if (run_.empty()) run_.emplace_back(previous->x, previous->y);
            run_.emplace_back(v.x, v.y);
        } else {
            drawRun();
        }
        previous = &v;
    }
    drawRun();
}

const QStaticText& CDrawWaveWnd::LaidOut(const WaveText& text) {
    LaidOutTexts& figure = texts_[static_cast<size_t>(text.slot)];
    for (const StaticText& known : figure.recent)
        if (known.text == text.text) return known.laidOut;
    if (figure.recent.size() < kLaidOutPerFigure) figure.recent.emplace_back();
    StaticText& slot = figure.recent[figure.next];
    figure.next = (figure.next + 1) % kLaidOutPerFigure;
    slot.text = text.text;
    slot.laidOut.setText(
        QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size())));
    slot.laidOut.setTextFormat(Qt::PlainText);
    slot.laidOut.prepare(QTransform(), font_);
    return slot.laidOut;
}

// One line at the top left of its rectangle, clipped to it, on an opaque black background
// as wide and high as the text: the same pixels as QPainter::drawText with Qt::OpaqueMode,
// without laying out a value again.
void CDrawWaveWnd::DrawText(QPainter& painter, const WaveText& text) {
    const QStaticText& laidOut = LaidOut(text);
    const QRect r = ToQRect(text.rect);
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    painter.fillRect(QRectF(QPointF(r.topLeft()), laidOut.size()), Qt::black);
    painter.drawStaticText(r.topLeft(), laidOut);
    painter.restore();
}

}  // namespace orv
