// The beat list and a live window's figures run without allocating, as they must on kestrow's
// receive path: every operator new of this program is counted while three minutes of samples go
// through CBeatList into a 60-s CHrvWindow whose figures are taken at every beat, after a
// warm-up that fills the window.
#include <gtest/gtest.h>

#include "pulse/hrv/beat_list.h"
#include "pulse/hrv/hrv_measures.h"
#include "tests/counting_new.h"
#include "tests/pulse/hrv/synthetic_pulse.h"

namespace orv {
namespace {

// What a live view would do with each judged beat: keep it and read the last minute's figures.
struct LiveView : IBeatSink {
    CHrvWindow window{kHrvDefaultWindowS};
    int trusted = 0;
    void OnBeat(const HrvBeat& b) override {
        window.Add(b);
        trusted += window.Figures(b.timeS).trusted;
    }
};

TEST(BeatListAllocations, MinutesOfSamplesAllocateNothing) {
    auto wave = test::Draw(test::RestingBeats(240), 240);
    test::Hold(wave, 150, 153, 0);  // a dropout on the way
    LiveView view;
    CBeatList list(200, 255, view);
    list.Add(wave.samples.data(), 60 * 200);
    const long before = test::allocations.load();
    list.Add(wave.samples.data() + 60 * 200, static_cast<int>(wave.samples.size()) - 60 * 200);
    list.Finish();
    EXPECT_EQ(test::allocations.load() - before, 0);
    EXPECT_GT(view.trusted, 150) << "the figures were shown";
}

}  // namespace
}  // namespace orv
