// The robust estimate and live heart-rate variability run on kestrow's receive path without
// allocating: every operator new of this program is counted while a minute of samples goes
// through decoder, pipeline, estimate, beat list, analysis and the pulse-rate choice, after a
// warm-up that fills every window.
#include <gtest/gtest.h>

#include <vector>

#include "tests/counting_new.h"
#include "tests/kestrow/live_path.h"
#include "tools/sensor_sim/pulse_wave.h"

namespace orv {
namespace {

TEST(LiveRateAllocations, AMinuteOfSamplesAllocatesNothing) {
    for (bool wide : {false, true}) {
        WaveSettings settings;
        settings.real = WaveRealism::Typical();
        CPulseWave wave(settings);
        std::vector<int> samples(70 * 200);
        for (int& s : samples) s = wave.Next(200, kReferenceGain, 0, wide);
        for (bool hrv : {false, true}) {
            test::LivePath live(wide);
            live.choice.SetRobust(true);
            live.pipe.UseHrv(hrv);
            for (int i = 0; i < 10 * 200; ++i) live.Sample(samples[static_cast<size_t>(i)]);
            const long before = test::allocations.load();
            for (size_t i = 10 * 200; i < samples.size(); ++i) live.Sample(samples[i]);
            EXPECT_EQ(test::allocations.load() - before, 0)
                << (wide ? "16-bit" : "8-bit") << (hrv ? ", with HRV" : "");
            EXPECT_GT(live.prText, 0) << "the robust rate was shown";
            EXPECT_GT(live.evaluations, 60 * 4);
            if (hrv) {
                EXPECT_GT(live.pipe.liveHrv().Figures().intervals, 50) << "beats listed";
            }
        }
    }
}

}  // namespace
}  // namespace orv
