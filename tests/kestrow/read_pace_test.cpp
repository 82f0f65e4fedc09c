// kestrow's read pause against the wave view's paint pace. The view hands a change over at once
// when its pace allows (RefreshPace::WaitMs is 0), else on a timer of WaitMs milliseconds; kestrow
// reads when its pause is over, a wake-up later. A flush between two reads (a figure changed, the
// window was exposed) must not leave every later read's samples waiting most of an interval for
// a flush timer that fires just before each read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "kestrow/kestrow_core.h"
#include "wave/refresh_pace.h"

namespace orv {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Lateness {
    const char* name;
    microseconds read;   // after the pause: the timer's lateness and the notifier's turn
    microseconds flush;  // a flush timer's lateness
};

// The longest wait of a read's samples for their flush over reads 15 to 40, after a flush came
// stray microseconds before the first read.
microseconds LongestWaitAfterASettling(const Lateness& late, microseconds stray) {
    using TimePoint = RefreshPace::Clock::time_point;
    RefreshPace pace;
    TimePoint read = TimePoint{} + milliseconds(CKestrowCore::kReadPaceMs);
    pace.Flushed(read - stray);
    bool armed = false;  // a flush timer, firing at timer
    TimePoint timer{};
    microseconds longest{0};
    for (int i = 0; i < 40; ++i) {
        TimePoint flushAt = read;
        if (armed && timer > read) {
            flushAt = timer;  // the read's samples go with the pending flush
        } else {
            if (armed) pace.Flushed(timer);
            armed = false;
            if (const int wait = pace.WaitMs(read); wait > 0) {
                flushAt = read + milliseconds(wait) + late.flush;
                armed = true;
                timer = flushAt;
            } else {
                pace.Flushed(read);
            }
        }
        if (i >= 15)
            longest = std::max(longest, std::chrono::duration_cast<microseconds>(flushAt - read));
        read += milliseconds(CKestrowCore::kReadPaceMs) + late.read;
    }
    return longest;
}

TEST(KestrowReadPace, ReadsArePaintedAtOnceSoonAfterAFlushBetweenThem) {
    const Lateness cases[] = {
        {"timers on time", microseconds(0), microseconds(0)},
        {"as measured on Xvfb", microseconds(1200), microseconds(800)},
        {"a busy machine", microseconds(2500), microseconds(2000)},
    };
    for (const Lateness& late : cases) {
        for (int stray = 500; stray < CKestrowCore::kReadPaceMs * 1000; stray += 500) {
            EXPECT_LE(LongestWaitAfterASettling(late, microseconds(stray)), RefreshPace::kSlack)
                << late.name << ", a flush " << stray << " us before a read";
        }
    }
}

}  // namespace
}  // namespace orv
