/*
 * Runs a worker on its own thread and reports its end through ended_, which is guarded by mutex_
 * and announced on endedCv_. WaitForEnd then joins a finished thread or detaches a running one.
 */
#include "wireless/engine/worker_thread.h"

#include <system_error>

#include "wireless/engine/worker_thread_system.h"

namespace orv {

CWorkerThread::~CWorkerThread() {
    // Owners always wait or let go first; this only guards against a joinable thread.
    if (thread_.joinable()) thread_.detach();
}

bool CWorkerThread::CreateThread(bool raise, const char* name) {
    // The object must already be owned by a shared_ptr, or shared_from_this throws. name is
    // captured as a bare pointer and must outlive its use on the new thread.
    std::shared_ptr<CWorkerThread> self = shared_from_this();
    try {
        thread_ = std::thread([self, raise, name] {
            if (name != nullptr) NameCurrentThread(name);
            if (raise) RaiseCurrentThread();
            self->Run();
            {
                const std::lock_guard lock(self->mutex_);
                self->ended_ = true;
            }
            self->endedCv_.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CWorkerThread::WaitForEnd(int timeoutMs) {
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        if (timeoutMs < 0) {
            endedCv_.wait(lock, [this] { return ended_; });
        } else {
            endedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return ended_; });
        }
        ended = ended_;
    }
    if (thread_.joinable()) {
        if (ended) {
            // Run has already returned, so this join waits only for the thread's last few steps.
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    return ended;
}

}  // namespace orv
