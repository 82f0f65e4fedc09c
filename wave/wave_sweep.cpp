/*
 * Holds the samples of a wave that sweeps left to right, works out which parts of the panel a
 * change makes stale, and turns the state into a list of lines, vertices and texts to draw. New
 * samples, figures and scales change the state and report stale areas to a WaveDamage; Paint later
 * reads the same state to fill a WavePicture. OnCreate must come first, since samples and figures
 * are dropped until the window exists, and OnSize sets how many samples one sweep holds. Paint
 * also lays out the text rectangles that later changes report as stale.
 */
#include "wave/wave_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/texts.h"

namespace orv {

// The label before the amplitude in the pulse wave's corner.
constexpr const char* kAmplitudeLabel = ORV_TEXT("orv", "幅值");
namespace {

// Truncates toward zero like a C cast, but maps values outside int's range (or NaN, from
// an odd scale) to the nearest bound instead of leaving the result undefined.
int TruncToInt(float v) {
    if (std::isnan(v)) return 0;
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so anything smaller converts within
    // int's range.
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return static_cast<int>(v);
}

}  // namespace

void WaveSweep::OnCreate() {
    windowExists_ = true;
    pointCount = 0;
    points.fill(0);
}

void WaveSweep::OnSize(int clientWidth, int clientHeight) {
    clientHeight_ = std::max(0, clientHeight);
    // Width 300 at xScale 2 gives a capacity of 150. At xScale 0 the quotient is infinite or NaN,
    // and the negated comparison below sends both to 1024.
    const float fit = static_cast<float>(clientWidth) / xScale;
    // A scale of 0 or less, or NaN, would make the quotient meaningless; treat it as "no room
    // limit" (1024) or "nothing fits" (0) instead of converting an undefined value.
    if (!(fit < static_cast<float>(kMaxPoints))) {
        capacity = kMaxPoints;
    } else {
        capacity = std::max(0, TruncToInt(fit));
    }
}

void GatheredDamage::Invalidate(const WaveRect& area) {
    if (all || area.IsEmpty()) return;
    for (int i = 0; i < areaCount; ++i) {
        // Wireless samples report the same value rectangle each time, so without this test a burst
        // would fill the list with copies.
        if (areas[static_cast<size_t>(i)] == area) return;
    }
    if (areaCount < kMaxAreas) {
        areas[static_cast<size_t>(areaCount++)] = area;
        return;
    }
    // More rectangles than kept: the last one grows to cover the newcomer too.
    WaveRect& last = areas[kMaxAreas - 1];
    last = {std::min(last.left, area.left), std::min(last.top, area.top),
            std::max(last.right, area.right), std::max(last.bottom, area.bottom)};
}

void GatheredDamage::InvalidateStrip(int left, int right, int top, int bottom) {
    if (all || right <= left || bottom <= top) return;
    // The first strip is copied, not merged: the empty strip's zeros would pull its left and top
    // edges to 0. Later ones widen the bounds, so columns 10..14 and 40..44 become 10..44.
    if (stripRight <= stripLeft) {
        stripLeft = left;
        stripRight = right;
        stripTop = top;
        stripBottom = bottom;
        return;
    }
    stripLeft = std::min(stripLeft, left);
    stripRight = std::max(stripRight, right);
    stripTop = std::min(stripTop, top);
    stripBottom = std::max(stripBottom, bottom);
}

void GatheredDamage::InvalidateAll() {
    // Reset also clears all, so the flag has to be set after it.
    Reset();
    all = true;
}

// Counts samples since rateStart and closes the window on the first sample at least 1000 ms later.
// That sample opens the next window: at 200 a second, sample 201 finds a count of 200 over 1000
// ms, stores 200 and leaves the count at 1.
void WaveSweep::MeasureRate(Tick now, WaveDamage& damage) {
    if (rateCounter == 0) {
        rateStart = now;
    } else {
        // Kept in 32 unsigned bits, so a 32-bit tick count that wraps between the two readings
        // still gives the true distance.
        const std::uint32_t elapsed = now - rateStart;
        if (elapsed >= 1000u) {
            sampleRate = static_cast<std::uint32_t>(std::uint64_t{rateCounter} * 1000u / elapsed);
            rateCounter = 0;
            rateStart = now;
            damage.Invalidate(rateRect);
        }
    }
    rateCounter += 1;
}

void WaveSweep::AddSamples(const WaveSample* v, int count, WaveDamage& damage) {
    if (!windowExists_ || frozen || v == nullptr || count <= 0) return;
    const Tick now = layout_ == WaveLayout::Pulse ? GetTickCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (layout_ == WaveLayout::Pulse) MeasureRate(now, damage);
        // Testing before the store keeps the index within capacity. With capacity 0 each sample
        // starts a new sweep and lands in cell 0.
        if (pointCount >= capacity) {
            // Must run before pointCount is zeroed, as it reads the rows of the old wave from the
            // held points.
            DamageShownWave(damage);
            pointCount = 0;
        }
        points[static_cast<size_t>(pointCount)] = v[i];
        pointCount += 1;
        if (layout_ == WaveLayout::Wireless) damage.Invalidate(rateRect);
        DamageNewest(damage);
    }
}

// The sweep starts again at the left edge: the wave shown is wiped. Only the rows it covers
// change (the level lines and black around it stay), across the panel.
void WaveSweep::DamageShownWave(WaveDamage& damage) const {
    // With no known height, or no samples to take rows from, the damage cannot be bounded.
    if (clientHeight_ == 0 || pointCount == 0) {
        damage.InvalidateAll();
        return;
    }
    constexpr int kMargin = 2;
    const int base = Base(clientHeight_);
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (int i = 0; i < pointCount; ++i) {
        const int y = SampleY(base, points[static_cast<size_t>(i)]);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // No client width is kept, so the largest int stands for the right edge. The extra 1 makes
    // bottom exclusive: rows 100..120 become the strip [98, 123).
    damage.InvalidateStrip(0, std::numeric_limits<int>::max(), std::max(0, top - kMargin),
                           std::min(clientHeight_, bottom + kMargin + 1));
}

// The strip reaches two samples either side so the segments into and out of the new sample are
// both redrawn. A one-pixel line between two samples stays within their rows, so the strip spans
// only the rows of the last three samples, with a margin: the black above and below it and the
// level lines are as the last paint left them.
void WaveSweep::DamageNewest(WaveDamage& damage) const {
    // pointCount already includes the new sample. With 10 held at xScale 2 it lies at x = 18 and
    // the strip is [16, 24).
    const int from = TruncToInt(static_cast<float>(pointCount - 2) * xScale);
    const int to = TruncToInt(static_cast<float>(pointCount + 2) * xScale);
    if (clientHeight_ == 0) {
        damage.InvalidateStrip(from, to, 0, std::numeric_limits<int>::max());
        return;
    }
    constexpr int kMargin = 2;
    const int base = Base(clientHeight_);
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (int i = std::max(0, pointCount - 3); i < pointCount; ++i) {
        const int y = SampleY(base, points[static_cast<size_t>(i)]);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    damage.InvalidateStrip(from, to, std::max(0, top - kMargin),
                           std::min(clientHeight_, bottom + kMargin + 1));
}

// Replaces the sweep even while frozen. A null or empty input leaves it empty, and samples beyond
// capacity are dropped from the end.
void WaveSweep::SetSamples(const WaveSample* samples, int count, WaveDamage& damage) {
    if (!windowExists_) return;
    pointCount = 0;
    while (samples != nullptr && pointCount < count && pointCount < capacity) {
        points[static_cast<size_t>(pointCount)] = samples[pointCount];
        pointCount += 1;
    }
    damage.InvalidateAll();
}

// Takes no damage, so the wave stays on screen until something else causes a repaint. The figures
// and the rate count are kept.
void WaveSweep::Clear() {
    pointCount = 0;
    points.fill(0);
}

void WaveSweep::SetScale(float x, float y, WaveDamage& damage) {
    xScale = x;
    yScale = y;
    if (windowExists_) damage.InvalidateAll();
}

void WaveSweep::SetFrozen(bool on, WaveDamage& damage) {
    frozen = on;
    // Restarts the rate measurement with the next sample, so the time spent frozen does not lower
    // the result. The last measured rate stays shown.
    rateCounter = 0;
    damage.InvalidateAll();
}

void WaveSweep::SetPulseRate(int value, WaveDamage& damage) {
    if (!windowExists_) return;
    pulseRate = value;
    // The rectangle is the one the last Paint laid out; before the first Paint it is empty, and
    // GatheredDamage ignores it.
    damage.Invalidate(prRect);
}

void WaveSweep::SetAmplitude(int value, WaveDamage& damage) {
    if (!windowExists_) return;
    amplitude = value;
    damage.Invalidate(ampRect);
}

void WaveSweep::SetHrv(const HrvText& text, WaveDamage& damage) {
    if (!windowExists_) return;
    const HrvText before = hrv;
    hrv = text;
    // The numbers count only while shown: 42/55 to 42/60 repaints SDNN alone, and new numbers
    // under Unsure repaint nothing.
    const auto changed = [&](int HrvText::*figure) {
        return before.state != text.state ||
               (text.state == HrvText::State::Shown && before.*figure != text.*figure);
    };
    if (changed(&HrvText::rmssdMs)) damage.Invalidate(rmssdRect);
    if (changed(&HrvText::sdnnMs)) damage.Invalidate(sdnnRect);
}

// The pulse texts start 20 rows apart but their rectangles are 44 or 48 high, so they overlap and
// repainting one also covers part of its neighbours.
void WaveSweep::LayOutTexts(const WaveRect& c) {
    if (layout_ == WaveLayout::Pulse) {
        prRect = {c.right - 100, c.top + 20, c.right, c.top + 64};
        ampRect = {c.right - 100, c.top + 40, c.right, c.top + 88};
        rmssdRect = {c.right - 100, c.top + 60, c.right, c.top + 108};
        sdnnRect = {c.right - 100, c.top + 80, c.right, c.top + 128};
        rateRect = {c.left + 4, c.top, 160, c.top + 30};
    } else {
        prRect = {c.right - 80, c.top + 4, c.right, c.top + 24};
        rateRect = {c.left + 8, c.top + 4, c.left + 68, c.top + 24};
    }
}

int WaveSweep::Base(int clientBottom) const {
    return layout_ == WaveLayout::Pulse ? clientBottom - 1 : clientBottom - 8;
}

// Larger samples lie higher. With base 199 and yScale 0.5, sample 101 gives 50.5, cut to 50, hence
// row 149; nothing is clamped to the panel.
int WaveSweep::SampleY(int base, int s) const {
    return base - TruncToInt(static_cast<float>(s) * yScale);
}

int WaveSweep::AddWave(int base, WavePicture& picture) const {
    const int step = TruncToInt(xScale);
    int x = 0;
    int lowest = kMaxPoints;
    // Read even when no sample is held; a lone moveTo vertex draws no line.
    picture.wave.push_back({0, SampleY(base, points[0]), true});
    for (int i = 1; i < pointCount && i < capacity; ++i) {
        const int s = points[static_cast<size_t>(i)];
        const int y = SampleY(base, s);
        x += step;
        picture.wave.push_back({x, y, false});
        // At the right edge the segment is finished first, then a new run starts at column 0 on
        // the same row. With right = 6 and step 2, x goes 2, 4, 6 and back to 0.
        if (x >= picture.client.right) {
            x = 0;
            picture.wave.push_back({0, y, true});
        }
        lowest = std::min(lowest, s);
    }
    return lowest;
}

void WaveSweep::AddTexts(WavePicture& picture) const {
    char line[32];
    const auto add = [&](const WaveRect& rect, WaveTextSlot slot) {
        // The text is copied into a string here, so the one buffer can serve every figure in turn.
        picture.texts.push_back({line, rect, slot});
    };
    if (layout_ == WaveLayout::Pulse) {
        // Tested before the nonzero case, which would otherwise print the marker as "PR: -1".
        if (pulseRate == kPulseRateUnsure) {
            std::snprintf(line, sizeof line, "PR: --");
            add(prRect, WaveTextSlot::PulseRate);
        } else if (pulseRate != 0) {
            std::snprintf(line, sizeof line, "PR: %d", pulseRate);
            add(prRect, WaveTextSlot::PulseRate);
        }
        if (amplitude != 0) {
            std::snprintf(line, sizeof line, "%s: %d", Tr(kAmplitudeLabel), amplitude);
            add(ampRect, WaveTextSlot::Amplitude);
        }
        AddHrvTexts(picture);
        if (sampleRate != 0) {
            std::snprintf(line, sizeof line, "%upt/s", sampleRate);
            add(rateRect, WaveTextSlot::RateOrValue);
        }
        return;
    }
    // Unlike the pulse layout, the unsure marker -1 shows nothing here.
    if (pulseRate > 0) {
        std::snprintf(line, sizeof line, "PR: %d", pulseRate);
        add(prRect, WaveTextSlot::PulseRate);
    }
    if (pointCount > 0) {
        std::snprintf(line, sizeof line, "%d", points[static_cast<size_t>(pointCount - 1)]);
        add(rateRect, WaveTextSlot::RateOrValue);
    }
}

void WaveSweep::AddHrvTexts(WavePicture& picture) const {
    if (hrv.state == HrvText::State::Hidden) return;
    char line[32];
    const bool shown = hrv.state == HrvText::State::Shown;
    const auto add = [&](const char* name, int ms, const WaveRect& rect, WaveTextSlot slot) {
        if (shown)
            std::snprintf(line, sizeof line, "%s: %d", name, ms);
        else
            std::snprintf(line, sizeof line, "%s: --", name);
        picture.texts.push_back({line, rect, slot});
    };
    add("RMSSD", hrv.rmssdMs, rmssdRect, WaveTextSlot::Rmssd);
    add("SDNN", hrv.sdnnMs, sdnnRect, WaveTextSlot::Sdnn);
}

// Not const, because it stores the text rectangles; they must be laid out before AddTexts copies
// them. Clearing the vectors keeps their memory for the next paint.
void WaveSweep::Paint(const WaveRect& client, WavePicture& picture) {
    LayOutTexts(client);
    picture.client = client;
    picture.levels.clear();
    picture.wave.clear();
    picture.texts.clear();

    const bool pulse = layout_ == WaveLayout::Pulse;
    const int base = Base(client.bottom);
    if (pulse) {
        // The level offsets are in pixels and ignore yScale. In a client 300 high the base is 299,
        // so the red lines lie at rows 52 and 291.
        picture.levels.push_back({base - 247, kWaveRed});
        picture.levels.push_back({base - 8, kWaveRed});
    } else {
        picture.levels.push_back({base - 256, kWaveBlue});
        picture.levels.push_back({base - 128, kWaveBlue});
        picture.levels.push_back({base, kWaveBlue});
    }
    const int lowest = AddWave(base, picture);
    picture.showLowest = frozen;
    picture.lowest = {SampleY(base, lowest), kWaveGreen};
    AddTexts(picture);
}

}  // namespace orv
