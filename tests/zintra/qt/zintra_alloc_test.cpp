// Nothing is allocated per frame on zintra's receive path, from the frame handler through the
// strip's latest-state hand-over and the detail fields to the wave view: every operator new of
// the program is counted while frames arrive. The event loop is not run meanwhile, so the
// GUI's flushes (at most one every 33 ms) are held back and the count is exact.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/counting_new.h"
#include "tests/zintra/qt/zintra_dlg_fixture.h"

namespace orv {
namespace {

TEST(ZintraAllocations, FramesOfFiveSensorsAllocateNothingPerFrame) {
    TestApp();
    QTemporaryDir dir;
    test::FakePrompts prompts;
    ZintraEnvironment env;
    env.prompts = &prompts;
    env.settingsPath = dir.filePath("zintra.ini").toStdString();
    env.listPorts = [] { return std::vector<ComPort>{}; };
    env.watchDevices = false;
    test::TestZintraDlg dlg(std::move(env));
    dlg.show();
    test::Pump();

    // The frames are made before counting; each sensor's samples change from frame to frame.
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> samples(20);
        for (int k = 0; k < 20; ++k)
            samples[static_cast<size_t>(k)] = static_cast<std::uint8_t>(i + k);
        frames.push_back(test::SensorFrame(0x11 * (1 + i % 5), 3, 80, samples));
    }
    // The strip fills and the first sensor is shown: that allocates, once.
    for (int i = 0; i < 10; ++i) dlg.Feed(frames[static_cast<size_t>(i)]);
    test::Pump();
    dlg.Feed(frames[0]);  // the wave view's first change is flushed at once; later ones wait

    const long before = test::allocations.load();
    for (const auto& f : frames) dlg.Feed(f);
    EXPECT_EQ(test::allocations.load() - before, 0);

    test::Pump();
    EXPECT_EQ(dlg.Items().size(), 5u);
    EXPECT_EQ(dlg.Model().SelectedAddr(), 0x11);
}

}  // namespace
}  // namespace orv
