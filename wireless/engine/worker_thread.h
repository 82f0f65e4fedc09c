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
    // system allows it. False when no thread could be made.
    bool CreateThread(bool raise);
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
