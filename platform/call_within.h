#pragma once
// Runs a call that may hang (opening a file on a stalled network folder) on a thread of its own
// and waits a bounded time for its result, so the caller's thread, a GUI thread included, never
// waits longer. A result that comes too late is destroyed on that thread, which then ends: an
// open file among it is closed there, never leaked and never used.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/detached_thread.h"

namespace orv {

template <class Work>
auto CallWithin(std::chrono::milliseconds wait, Work work) -> std::optional<decltype(work())> {
    using Result = decltype(work());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        bool abandoned = false;
    };
    auto shared = std::make_shared<Shared>();
    RunDetached([shared, work = std::move(work)]() mutable {
        Result r = work();
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned) return;  // r goes with this thread
        shared->result.emplace(std::move(r));
        shared->done.notify_one();
    });
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, wait, [&] { return shared->result.has_value(); })) {
        shared->abandoned = true;
        return std::nullopt;
    }
    return std::move(shared->result);
}

}  // namespace orv
