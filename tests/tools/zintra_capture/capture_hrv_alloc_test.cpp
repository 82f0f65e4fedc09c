// The beat lists of a capture run without allocating once each sensor is set up: every operator
// new of this program is counted while three sensors' frames (one of them losing a frame now
// and then) go through CCaptureHrv with beat files and the figures are read, after a warm-up
// that starts each sensor's file and fills its last minute.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/counting_new.h"
#include "tests/pulse/hrv/synthetic_pulse.h"
#include "tools/zintra_capture/capture_hrv.h"

namespace orv {
namespace {

TEST(CaptureHrvAllocations, MinutesOfFramesAllocateNothing) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "capture-hrv-alloc";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto wave = test::Draw(test::RestingBeats(240), 240);
    CCaptureHrv hrv(dir.string());
    std::uint8_t frame[4];
    long before = 0;
    int trusted = 0;
    for (size_t k = 0; k + 4 <= wave.samples.size(); k += 4) {
        if (k == 70 * 200) before = test::allocations.load();
        for (size_t i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(wave.samples[k + i]);
        const auto ms = static_cast<std::uint32_t>(5 * k);
        for (const int addr : {0x11, 0x22, 0x33}) {
            if (addr == 0x33 && k % 1000 == 0) continue;
            ASSERT_TRUE(hrv.Add(addr, frame, 4, ms + static_cast<std::uint32_t>(addr % 7)));
        }
        trusted += hrv.Figures(0x22).trusted;
    }
    EXPECT_EQ(test::allocations.load() - before, 0);
    EXPECT_GT(trusted, 8000) << "the figures were shown";
    ASSERT_TRUE(hrv.Close());
    EXPECT_EQ(hrv.Files().size(), 3u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
