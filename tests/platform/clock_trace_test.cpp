#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/trace.h"

namespace orv {
namespace {

TEST(Clock, FakeClockDrivesBothReadingsAndWraps) {
    FakeClock fake(0xFFFFFFF0u);
    ScopedClock use(fake);
    const Tick before = GetTickCount();
    fake.Advance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(static_cast<Tick>(GetTickCount() - before), 0x20u);
}

TEST(Clock, RealClockMovesForward) {
    const Tick a = GetTickCount();
    Sleep(20);
    EXPECT_GE(static_cast<Tick>(GetTickCount() - a), 19u);
}

TEST(Trace, CaptureSeesEachCallSeparately) {
    TraceCapture capture;
    OutputDebugStringA("Send Data:");
    TraceF("Abnormal point: %d\n", 7);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Send Data:", "Abnormal point: 7\n"}));
}

}  // namespace
}  // namespace orv
