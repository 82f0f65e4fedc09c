#pragma once
// Runs work on a thread that nobody joins: it ends alone when the work returns. On Windows the
// thread is the system's own, not one of the C++ library's let go at once (mingw-w64's threads
// library can leave such a thread unstarted for seconds, or for good).
#include <memory>
#include <system_error>
#include <utility>

namespace orv {

// Starts run(arg) on a thread of its own; false when no thread could be made.
bool StartDetachedThread(void (*run)(void*), void* arg);

// Throws std::system_error, as std::thread does, when no thread could be made.
template <class Work>
void RunDetached(Work work) {
    auto* held = new Work(std::move(work));
    const auto run = [](void* arg) {
        const std::unique_ptr<Work> w(static_cast<Work*>(arg));
        (*w)();
    };
    if (!StartDetachedThread(run, held)) {
        delete held;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread");
    }
}

}  // namespace orv
