#include "platform/call_within.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <utility>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Says when it is destroyed, as a late open file must be closed.
struct Watched {
    explicit Watched(std::atomic<int>* d) : destroyed(d) {}
    Watched(Watched&& o) noexcept : destroyed(std::exchange(o.destroyed, nullptr)) {}
    Watched& operator=(Watched&&) = delete;
    ~Watched() {
        if (destroyed) destroyed->fetch_add(1);
    }
    std::atomic<int>* destroyed;
};

TEST(CallWithin, ACallThatAnswersGivesItsResult) {
    std::optional<int> r = CallWithin(10s, [] { return 42; });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 42);
}

// A call held up (a stalled network folder) leaves the caller free; its late result is
// destroyed on the call's own thread, never handed back and never leaked.
TEST(CallWithin, ACallThatHangsIsGivenUpAndItsLateResultDestroyed) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> destroyed{0};
    std::optional<Watched> r = CallWithin(20ms, [&, released] {
        released.wait();
        return Watched(&destroyed);
    });
    EXPECT_FALSE(r.has_value());
    release.set_value();
    // The result is destroyed as the call's thread leaves; wait for that without a timing.
    while (destroyed.load() == 0) std::this_thread::yield();
    EXPECT_EQ(destroyed.load(), 1);
}

// Threads let go at once each start and run their work, one after another (mingw-w64's own
// such threads were at times left unstarted for seconds, or for good).
TEST(DetachedThread, EveryThreadStartsAndRunsItsWork) {
    for (int i = 0; i < 300; ++i) {
        std::promise<int> ran;
        std::future<int> result = ran.get_future();
        RunDetached([ran = std::move(ran), i]() mutable { ran.set_value(i); });
        ASSERT_EQ(result.wait_for(60s), std::future_status::ready) << "thread " << i;
        EXPECT_EQ(result.get(), i);
    }
}

}  // namespace
}  // namespace orv
