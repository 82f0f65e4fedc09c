/*
 * Drives the hint line with a hand-moved tick counter and compares the ordered log of what it did
 * to the dialog's items. ShowHint starts a text, and TickUntil then calls HintTick every 50 ms, so
 * each blink and the follow-up text fall on known ticks. Tests clear the log between phases to see
 * only what the next ticks add.
 */
#include "kestrow/hint_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrow/control_ids.h"
#include "pulse/analysis/pulse_analysis.h"
#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

using Log = std::vector<std::string>;

const std::string kStart = "开始采集数据......";
const std::string kStopped = "监测过程被终止!";

class HintLineTest : public ::testing::Test {
  protected:
    // Ticks every 50 ms from now + 50 to until, inclusive.
    void TickUntil(Tick until) {
        // The signed difference works across a wrap of the counter: from 0xFFFFFFC0 to 0x00000040
        // it is 128, which gives two ticks.
        while (static_cast<std::int32_t>(until - now_) >= 50) {
            now_ += 50;
            hint_.HintTick(now_);
        }
    }

    test::FakeItems items_;
    // Takes a reference to items_, so it has to be declared after it.
    CHintLine hint_{items_};
    Tick now_ = 1000;
};

TEST_F(HintLineTest, FiveBlinksThenTheFollowUpAfterMoreThan1500Ms) {
    hint_.ShowHint(kStart, 5, kMonitoringHint);
    // Five ticks, 1050 to 1250, alternate show and hide; the odd count ends with the line visible.
    TickUntil(now_ + 250);
    EXPECT_EQ(items_.log, (Log{"text 1049 " + kStart, "show 1049 1", "show 1049 0", "show 1049 1",
                               "show 1049 0", "show 1049 1"}));
    // Here -1 means that blinking is over and the follow-up is still due; 0 means that nothing is
    // left to do.
    EXPECT_EQ(hint_.blinkCount, -1);
    EXPECT_EQ(hint_.blinkEndTick, 1250u);

    items_.log.clear();
    TickUntil(1250 + 1500);  // exactly 1500 ms: not yet
    EXPECT_TRUE(items_.log.empty());
    TickUntil(1250 + 1550);
    EXPECT_EQ(items_.log, (Log{"text 1049 " + std::string(kMonitoringHint), "show 1049 1"}));
    EXPECT_EQ(hint_.blinkCount, 0);

    items_.log.clear();
    TickUntil(now_ + 5000);
    EXPECT_TRUE(items_.log.empty());
}

TEST_F(HintLineTest, NoBlinksShowsTheTextAtOnceAndNothingFollows) {
    hint_.ShowHint(kStopped, 0, "");
    TickUntil(now_ + 5000);
    EXPECT_EQ(items_.log, (Log{"text 1049 " + kStopped}));
    EXPECT_EQ(hint_.blinkCount, 0);
}

TEST_F(HintLineTest, StopDuringBlinkingEndsItAndLeavesTheLineAsItWas) {
    hint_.ShowHint(kStart, 5, kMonitoringHint);
    TickUntil(now_ + 100);  // shown, hidden
    hint_.ShowHint(kStopped, 0, "");
    TickUntil(now_ + 5000);
    EXPECT_EQ(items_.log,
              (Log{"text 1049 " + kStart, "show 1049 1", "show 1049 0", "text 1049 " + kStopped}));
    // The stop came after a hide, and a hint without blinks sets the text without showing the
    // line.
    EXPECT_FALSE(items_.visible[IDC_HINT]);
}

TEST_F(HintLineTest, TheWaitSurvivesTheTickCounterWrapping) {
    // 256 ms before the wrap: the blinks end at 0xFFFFFFFA, still before it, so the counter wraps
    // during the wait.
    now_ = 0xFFFFFF00u;
    hint_.ShowHint(kStart, 5, kMonitoringHint);
    TickUntil(now_ + 250);
    const Tick end = hint_.blinkEndTick;
    items_.log.clear();
    TickUntil(end + 1500);
    EXPECT_TRUE(items_.log.empty());
    TickUntil(end + 1550);
    EXPECT_EQ(items_.texts[IDC_HINT], std::string(kMonitoringHint));
    EXPECT_LT(now_, end);  // the counter did wrap
}

}  // namespace
}  // namespace orv
