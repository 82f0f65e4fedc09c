#pragma once
// Base of the engine's threads (the reader, the writer and the manager thread): Run() on a
// thread of its own. The thread holds a reference to its object, so an object whose thread
// does not end in time can be let go: the thread is detached and the object, with everything
// it holds, lives on until Run returns. Nothing is freed under a running thread.
//
// Threads: CreateThread and WaitForEnd are called by the owner's thread only; Run runs on the
// new thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace orv {

class CWorkerThread : public std::enable_shared_from_this<CWorkerThread> {
  public:
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts Run on a new thread, raised above normal priority when raise is set and the
    // system allows it, and named name (up to 15 characters) where the system shows thread
    // names, so figures per thread can tell them apart. False when no thread could be made.
    bool CreateThread(bool raise, const char* name = nullptr);
    // Waits up to timeoutMs (negative: no limit) for Run to return. True when it has; false
    // when the thread still runs, which is then left to finish on its own.
    bool WaitForEnd(int timeoutMs);

  protected:
    CWorkerThread() = default;
    virtual int Run() = 0;

  private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable endedCv_;
    bool ended_ = false;
};

}  // namespace orv
