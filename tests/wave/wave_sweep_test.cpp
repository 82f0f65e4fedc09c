/*
 * Drives WaveSweep without a real window: the tests feed it samples, sizes and scales, pass a
 * Recorder or GatheredDamage that collects the repaints a change asks for, and read the texts,
 * levels and vertices that Paint puts in a WavePicture. OnCreate has to come before samples count,
 * and OnSize works out the capacity from the width and the x scale set by then. The rate tests put
 * a FakeClock in place first, so elapsed time is exact. The last test checks the rounding of
 * dialog units instead.
 */
#include "wave/wave_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "ui/dialog_units.h"

namespace orv {
namespace {

// Records what a change asks to repaint.
struct Recorder : WaveDamage {
    // Kept in call order with repeats, so two runs can be compared request by request.
    std::vector<WaveRect> areas;
    std::vector<std::pair<int, int>> strips;
    int all = 0;
    void Invalidate(const WaveRect& area) override { areas.push_back(area); }
    // The rows are dropped here; the tests that care about them use GatheredDamage.
    void InvalidateStrip(int left, int right, int, int) override {
        strips.emplace_back(left, right);
    }
    void InvalidateAll() override { ++all; }
};

// Leaves the height unknown, which matters to the repaints: a restarted sweep then asks for
// everything instead of a strip of rows.
WaveSweep Created(WaveLayout layout, int width = 800) {
    WaveSweep s(layout);
    s.OnCreate();
    s.OnSize(width);
    return s;
}

TEST(WaveSweep, CapacityIsWidthOverScaleCappedAt1024) {
    struct Case {
        int width;
        float xScale;
        int capacity;
    };
    // Fractions are cut off: 801 / 2 gives 400 and 800 / 1.5 gives 533. A zero scale ends at the
    // cap and a negative one at 0, so neither yields an unusable capacity.
    for (const Case& c : {Case{800, 1.0f, 800}, Case{1500, 1.0f, 1024}, Case{0, 1.0f, 0},
                          Case{801, 2.0f, 400}, Case{800, 1.5f, 533}, Case{800, 0.5f, 1024},
                          Case{800, 0.0f, 1024}, Case{800, -1.0f, 0}}) {
        WaveSweep s(WaveLayout::Wireless);
        Recorder d;
        // The scale goes first because the capacity is worked out on resize, not when the scale
        // changes.
        s.SetScale(c.xScale, 1.0f, d);
        s.OnSize(c.width);
        EXPECT_EQ(s.capacity, c.capacity) << c.width << " / " << c.xScale;
    }
}

TEST(WaveSweep, SamplesAreDroppedWithoutWindowOrWhileFrozen) {
    WaveSweep s(WaveLayout::Pulse);
    Recorder d;
    s.AddSample(7, d);
    // The temporary vector lives until the end of the full expression, so its data outlasts the
    // call.
    s.SetSamples(std::vector<WaveSample>(5, 1).data(), 5, d);
    s.SetPulseRate(70, d);
    s.SetAmplitude(90, d);
    s.SetScale(2.0f, 0.5f, d);
    EXPECT_EQ(s.pointCount, 0);
    EXPECT_EQ(s.pulseRate, 0);
    EXPECT_EQ(s.amplitude, 0);
    EXPECT_EQ(s.xScale, 2.0f);  // the scales are kept even without a window
    EXPECT_EQ(d.all + d.areas.size() + d.strips.size(), 0u);

    s.OnCreate();
    s.SetFrozen(true, d);
    s.AddSample(7, d);
    EXPECT_EQ(s.pointCount, 0);
    // A frozen sample is left out of the rate count as well as the wave.
    EXPECT_EQ(s.rateCounter, 0u);
    s.SetFrozen(false, d);
    s.AddSample(7, d);
    EXPECT_EQ(s.pointCount, 1);
}

TEST(WaveSweep, EachSampleInvalidatesAStripTwoSamplesEitherSide) {
    WaveSweep s = Created(WaveLayout::Pulse);
    Recorder d;
    s.SetScale(1.5f, 1.0f, d);
    // With n points after a sample, its strip runs from (n - 2) * 1.5 to (n + 2) * 1.5, truncated
    // toward zero.
    for (int i = 0; i < 10; ++i) s.AddSample(100, d);
    ASSERT_EQ(d.strips.size(), 10u);
    EXPECT_EQ(d.strips[0], std::make_pair(-1, 4));   // pointCount 1: -1.5 and 4.5 truncated
    EXPECT_EQ(d.strips[9], std::make_pair(12, 18));  // pointCount 10: 12.0 and 18.0
}

TEST(WaveSweep, GatheredDamageKeepsOneColumnRangeAndAFewRectangles) {
    WaveSweep s = Created(WaveLayout::Wireless);
    GatheredDamage d;
    EXPECT_TRUE(d.Empty());
    WavePicture p;
    s.Paint(WaveRect{0, 0, 800, 300}, p);  // lays out the value rectangle
    const std::vector<WaveSample> batch(50, 9);
    s.AddSamples(batch.data(), 50, d);
    // At scale 1 the strips run from n - 2 to n + 2, so samples 1 to 50 join into -1 to 52.
    EXPECT_EQ(d.stripLeft, -1);  // the first sample's strip
    EXPECT_EQ(d.stripRight, 52);
    ASSERT_EQ(d.areaCount, 1);  // the value rectangle, once
    EXPECT_EQ(d.areas[0], s.rateRect);
    // The value rectangle and the first two of these fill three places. The third takes the last
    // place, and the remaining two are merged into it: {2,2,12,12}, {3,3,13,13} and {4,4,14,14}
    // become {2,2,14,14}.
    for (int i = 0; i < 5; ++i) d.Invalidate(WaveRect{i, i, i + 10, i + 10});
    EXPECT_EQ(d.areaCount, GatheredDamage::kMaxAreas);
    EXPECT_EQ(d.areas[GatheredDamage::kMaxAreas - 1], (WaveRect{2, 2, 14, 14}));
    d.InvalidateAll();
    // Once everything is to be repainted, a further strip adds nothing and leaves the column range
    // empty.
    d.InvalidateStrip(5, 9, 0, 10);
    EXPECT_TRUE(d.all);
    EXPECT_EQ(d.areaCount, 0);
    EXPECT_EQ(d.stripRight, 0);
    d.Reset();
    EXPECT_TRUE(d.Empty());
}

// Once the view knows its height, a new sample damages only the rows its stretch of wave
// covers: a flat wave costs a few rows, not the panel's height.
TEST(WaveSweep, NewSamplesDamageOnlyTheRowsTheirStretchCovers) {
    for (const WaveLayout layout : {WaveLayout::Pulse, WaveLayout::Wireless}) {
        WaveSweep s(layout);
        s.OnCreate();
        s.OnSize(800, 300);
        // The row of value 0 in a panel 300 high; a sample v is drawn v times the y scale above
        // it.
        const int base = layout == WaveLayout::Pulse ? 299 : 292;
        GatheredDamage d;
        const std::vector<WaveSample> flat(20, 100);
        s.AddSamples(flat.data(), 20, d);
        EXPECT_EQ(d.stripLeft, -1);
        EXPECT_EQ(d.stripRight, 22);
        // In the pulse layout the flat wave lies on row 299 - 100 = 199, and the damage goes from
        // 197 to 202, a small margin around the line.
        EXPECT_EQ(d.stripTop, base - 100 - 2);
        EXPECT_EQ(d.stripBottom, base - 100 + 3);
        d.Reset();
        // A step from 100 to 250 and back: the rows between both, from the sample before.
        for (WaveSample v : {250, 100}) s.AddSample(v, d);
        // These are samples 21 and 22, so the columns run from 21 - 2 to 22 + 2.
        EXPECT_EQ(d.stripLeft, 19);
        EXPECT_EQ(d.stripRight, 24);
        EXPECT_EQ(d.stripTop, base - 250 - 2);
        EXPECT_EQ(d.stripBottom, base - 100 + 3);
        // A stretch that leaves the panel is bounded by it.
        s.SetScale(1.0f, 4.0f, d);
        // Drops whatever the scale change asked for, so the rows below come from the two samples
        // alone.
        d.Reset();
        for (WaveSample v : {0, 255}) s.AddSample(v, d);
        // 255 * 4 = 1020 rows above the base is far outside the panel, so the top stops at 0. At
        // the bottom, 299 + 3 is cut to 300 while 292 + 3 fits.
        EXPECT_EQ(d.stripTop, 0);
        EXPECT_EQ(d.stripBottom, std::min(300, base + 3));
        // A new sweep wipes the wave shown: the rows it covers, across the panel.
        s.SetScale(1.0f, 1.0f, d);
        // 24 samples are in by now, so 776 more fill the capacity of 800 exactly and the next
        // sample starts a new sweep.
        const std::vector<WaveSample> rest(static_cast<size_t>(s.capacity - s.pointCount), 50);
        s.AddSamples(rest.data(), static_cast<int>(rest.size()), d);
        d.Reset();
        s.AddSample(60, d);
        EXPECT_FALSE(d.all);
        EXPECT_EQ(d.stripLeft, -1);  // the new sweep's first sample's strip, within the wipe
        EXPECT_EQ(d.stripRight, std::numeric_limits<int>::max());
        // The old wave's extremes are the 255 and 0 fed above, now at scale 1, and they set the
        // rows to wipe; the new sample 60 lies between them.
        EXPECT_EQ(d.stripTop, base - 255 - 2);
        EXPECT_EQ(d.stripBottom, std::min(300, base + 3));
    }
}

TEST(WaveSweep, ABatchIsTheSameAsItsSamplesOneByOne) {
    // Declared before the ScopedClock so that it is destroyed after it.
    FakeClock clock(500);
    ScopedClock use(clock);
    WaveSweep one = Created(WaveLayout::Pulse, 300), batch = Created(WaveLayout::Pulse, 300);
    Recorder d1, d2;
    std::vector<WaveSample> v(700);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<WaveSample>(i * 7 % 256);
    // Ten batches of 70 against a capacity of 300 restart the sweep at samples 301 and 601, both
    // in the middle of a batch.
    for (size_t at = 0; at < v.size(); at += 70) {
        for (size_t i = at; i < at + 70; ++i) one.AddSample(v[i], d1);
        batch.AddSamples(v.data() + at, 70, d2);
        // Time stands still within a batch, so both ways of feeding see the same ticks. The steps
        // of 350 ms carry the run past the end of a rate period, at 1050 ms for the first.
        clock.Advance(350);
    }
    EXPECT_EQ(one.pointCount, batch.pointCount);
    EXPECT_EQ(one.points, batch.points);
    EXPECT_EQ(one.sampleRate, batch.sampleRate);
    EXPECT_EQ(one.rateCounter, batch.rateCounter);
    EXPECT_EQ(d1.strips, d2.strips);
    EXPECT_EQ(d1.all, d2.all);
    EXPECT_EQ(d1.areas, d2.areas);
}

TEST(WaveSweep, SweepRestartsAtCapacityAndAZeroWidthKeepsOneSample) {
    WaveSweep s = Created(WaveLayout::Wireless, 800);
    Recorder d;
    for (int i = 0; i < 800; ++i) s.AddSample(static_cast<WaveSample>(i % 256), d);
    // Filling the last place does not restart the sweep; the sample after it does.
    EXPECT_EQ(d.all, 0);
    s.AddSample(200, d);
    EXPECT_EQ(d.all, 1);
    EXPECT_EQ(s.pointCount, 1);
    EXPECT_EQ(s.points[0], 200);

    // With capacity 0 the sweep is full at every sample, so each one restarts it and lands in the
    // first place.
    s.OnSize(0);
    for (WaveSample v : {5, 6, 7}) s.AddSample(v, d);
    EXPECT_EQ(s.pointCount, 1);
    EXPECT_EQ(s.points[0], 7);
}

TEST(WaveSweep, NarrowerWindowRestartsTheSweepOnTheNextSample) {
    WaveSweep s = Created(WaveLayout::Wireless, 800);
    Recorder d;
    for (int i = 0; i < 500; ++i) s.AddSample(1, d);
    s.OnSize(300);
    // The resize leaves the points alone; the next sample finds 500 points over a capacity of 300
    // and starts again.
    EXPECT_EQ(s.pointCount, 500);
    s.AddSample(9, d);
    EXPECT_EQ(s.pointCount, 1);
}

TEST(WaveSweep, SetSamplesKeepsOnlyCapacityAndClearZeroesEverything) {
    WaveSweep s = Created(WaveLayout::Wireless, 800);
    Recorder d;
    std::vector<WaveSample> many(2048);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<WaveSample>(i);
    s.SetSamples(many.data(), 2048, d);
    EXPECT_EQ(s.pointCount, 800);
    // The first 800 of the 2048 are kept, not the latest ones, and the places beyond them stay
    // zero.
    EXPECT_EQ(s.points[799], 799);
    EXPECT_EQ(s.points[800], 0);
    EXPECT_EQ(d.all, 1);

    s.SetSamples(many.data() + 10, 3, d);
    EXPECT_EQ(s.pointCount, 3);
    EXPECT_EQ(s.points[0], 10);

    s.Clear();
    EXPECT_EQ(s.pointCount, 0);
    EXPECT_EQ(s.points[2], 0);
}

// Feeds count samples (at most 200) 5 ms apart, then one more at start + spanMs, which
// closes the measuring period begun by the first.
void FeedOver(WaveSweep& s, FakeClock& clock, int count, Tick spanMs, Recorder& d) {
    const Tick start = clock.Now();
    // The 200th sample comes at 995 ms, just short of the 1000 ms that end a period; more would
    // close it early.
    for (int i = 0; i < count; ++i) {
        clock.Set(start + static_cast<Tick>(5 * i));
        s.AddSample(100, d);
    }
    clock.Set(start + spanMs);
    s.AddSample(100, d);
}

TEST(WaveSweep, SampleRateIsCountOverElapsedMilliseconds) {
    struct Case {
        Tick start;
        int count;
        Tick spanMs;
        std::uint32_t rate;
    };
    // The rate is count * 1000 / elapsed, cut to a whole number: 200000 / 1010 gives 198 and 50000
    // / 6000 gives 8. The last start is 512 ms before the counter wraps, and unsigned subtraction
    // still gives 1000.
    for (const Case& c : {Case{5000, 200, 1000, 200}, Case{5000, 200, 1010, 198},
                          Case{5000, 50, 6000, 8},  // a pause: counted over the whole gap
                          Case{0xFFFFFE00u, 200, 1000, 200}}) {  // tick counter wraps
        FakeClock clock(c.start);
        ScopedClock use(clock);
        WaveSweep s = Created(WaveLayout::Pulse);
        Recorder d;
        FeedOver(s, clock, c.count, c.spanMs, d);
        EXPECT_EQ(s.sampleRate, c.rate) << c.count << " over " << c.spanMs;
        // The closing sample is not in the rate just worked out; it is the first of the next
        // period, which starts at its tick.
        EXPECT_EQ(s.rateCounter, 1u);
        EXPECT_EQ(s.rateStart, c.start + c.spanMs);
    }
}

TEST(WaveSweep, FrozenKeepsTheRateAndUnfreezingRestartsTheMeasurement) {
    FakeClock clock(100);
    ScopedClock use(clock);
    WaveSweep s = Created(WaveLayout::Pulse);
    Recorder d;
    FeedOver(s, clock, 200, 1000, d);
    s.SetFrozen(true, d);
    clock.Advance(3000);
    s.AddSample(1, d);
    EXPECT_EQ(s.sampleRate, 200u);
    s.SetFrozen(false, d);
    s.AddSample(1, d);
    // The frozen stretch must not enter the measurement: one sample over 3000 ms would have
    // brought the rate down to 0. The old rate stays until a new period is complete.
    EXPECT_EQ(s.rateStart, clock.Now());
    EXPECT_EQ(s.sampleRate, 200u);
}

TEST(WaveSweep, WirelessLayoutMeasuresNoRate) {
    FakeClock clock(0);
    ScopedClock use(clock);
    WaveSweep s = Created(WaveLayout::Wireless);
    Recorder d;
    FeedOver(s, clock, 200, 1000, d);
    EXPECT_EQ(s.sampleRate, 0u);
    EXPECT_EQ(s.rateCounter, 0u);
}

TEST(WaveSweep, PaintLaysOutTextsAndBaselinesPerLayout) {
    const WaveRect client{0, 0, 500, 300};
    WavePicture p;
    WaveSweep pulse = Created(WaveLayout::Pulse, 500);
    pulse.Paint(client, p);
    // The texts on the right hang from the right edge, 500 - 100 here and 500 - 80 in the wireless
    // layout, so they follow the width.
    EXPECT_EQ(pulse.prRect, (WaveRect{400, 20, 500, 64}));
    EXPECT_EQ(pulse.ampRect, (WaveRect{400, 40, 500, 88}));
    EXPECT_EQ(pulse.rateRect, (WaveRect{4, 0, 160, 30}));
    ASSERT_EQ(p.levels.size(), 2u);
    EXPECT_EQ(p.levels[0].y, 299 - 247);
    EXPECT_EQ(p.levels[1].y, 299 - 8);

    WaveSweep wireless = Created(WaveLayout::Wireless, 500);
    // The same picture is used again: three levels and not five show that Paint replaces what was
    // in it.
    wireless.Paint(client, p);
    EXPECT_EQ(wireless.prRect, (WaveRect{420, 4, 500, 24}));
    EXPECT_EQ(wireless.rateRect, (WaveRect{8, 4, 68, 24}));
    ASSERT_EQ(p.levels.size(), 3u);
    EXPECT_EQ(p.levels[2].y, 292);
}

// The HRV texts sit below the amplitude; a change repaints only the text whose words changed,
// and hidden texts are not drawn.
TEST(WaveSweep, HrvTextsRepaintOnlyWhatChanged) {
    WaveSweep s = Created(WaveLayout::Pulse, 500);
    WavePicture p;
    // Paint lays out the text rectangles, so it has to run before the steps below copy them.
    s.Paint({0, 0, 500, 300}, p);
    EXPECT_EQ(s.rmssdRect, (WaveRect{400, 60, 500, 108}));
    EXPECT_EQ(s.sdnnRect, (WaveRect{400, 80, 500, 128}));
    // Paints into a fresh picture and picks out the two HRV texts, so the other texts cannot
    // disturb the comparison.
    const auto texts = [&s] {
        WavePicture picture;
        s.Paint({0, 0, 500, 300}, picture);
        std::vector<std::string> out;
        for (const WaveText& t : picture.texts)
            if (t.slot == WaveTextSlot::Rmssd || t.slot == WaveTextSlot::Sdnn)
                out.push_back(t.text);
        return out;
    };
    using State = HrvText::State;
    struct Step {
        HrvText text;
        std::vector<WaveRect> repainted;
        std::vector<std::string> shown;
    };
    // The steps build on one another, since a repaint depends on what the step before left
    // showing. Repeating a state asks for nothing, and hiding asks for both rectangles so that the
    // old words are wiped.
    const Step steps[] = {
        {{State::Unsure, 0, 0}, {s.rmssdRect, s.sdnnRect}, {"RMSSD: --", "SDNN: --"}},
        {{State::Unsure, 0, 0}, {}, {"RMSSD: --", "SDNN: --"}},
        {{State::Shown, 35, 44}, {s.rmssdRect, s.sdnnRect}, {"RMSSD: 35", "SDNN: 44"}},
        {{State::Shown, 36, 44}, {s.rmssdRect}, {"RMSSD: 36", "SDNN: 44"}},
        {{State::Shown, 36, 45}, {s.sdnnRect}, {"RMSSD: 36", "SDNN: 45"}},
        {{State::Hidden, 0, 0}, {s.rmssdRect, s.sdnnRect}, {}},
    };
    for (const Step& step : steps) {
        Recorder d;
        s.SetHrv(step.text, d);
        EXPECT_EQ(d.areas, step.repainted) << step.text.rmssdMs << "/" << step.text.sdnnMs;
        EXPECT_EQ(d.all, 0);
        EXPECT_EQ(texts(), step.shown);
    }
}

TEST(WaveSweep, WaveStepsWholePixelsAndWrapsAtTheRightEdge) {
    WaveSweep s = Created(WaveLayout::Wireless, 10);
    Recorder d;
    s.SetScale(2.7f, 0.5f, d);  // steps of 2 pixels; capacity stays 10 until the next resize
    const std::vector<WaveSample> v{10, 20, 30, 40, 50, 60, 70};
    s.SetSamples(v.data(), 7, d);
    WavePicture p;
    s.Paint(WaveRect{0, 0, 10, 100}, p);
    const int base = 92;
    std::vector<std::tuple<int, int, bool>> got;
    for (const WaveVertex& w : p.wave) got.emplace_back(w.x, w.y, w.moveTo);
    // Seven samples give eight vertices: after x = 10 the pen moves to x = 0 at the same height,
    // and the seventh sample is drawn from there. At y scale 0.5 the value 10 lies 5 rows above
    // the base.
    const std::vector<std::tuple<int, int, bool>> want{
        {0, base - 5, true},   {2, base - 10, false}, {4, base - 15, false},
        {6, base - 20, false}, {8, base - 25, false}, {10, base - 30, false},
        {0, base - 30, true},  {2, base - 35, false}};
    EXPECT_EQ(got, want);
}

TEST(DialogUnits, ConvertWithRoundingLikeDialogLayouts) {
    EXPECT_EQ(AverageLetterWidth(312), 6);  // 12 per pair of letters
    EXPECT_EQ(AverageLetterWidth(338), 7);  // 6.5 rounds up
    EXPECT_EQ(AverageLetterWidth(337), 6);
    EXPECT_EQ(MulDivRound(7, 6, 4), 11);  // 10.5 rounds away from zero
    EXPECT_EQ(MulDivRound(-7, 6, 4), -11);
    const DialogBaseUnits base{6, 12};
    // Horizontal units are width / 4 and vertical ones height / 8: 7 * 6 / 4 and 7 * 12 / 8 are
    // both 10.5 and become 11, 50 * 6 / 4 is 75 and 14 * 12 / 8 is 21.
    EXPECT_EQ(DialogToPixels({7, 7, 50, 14}, base), (DialogRect{11, 11, 75, 21}));
}

}  // namespace
}  // namespace orv
