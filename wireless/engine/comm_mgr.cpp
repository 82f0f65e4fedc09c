#include "wireless/engine/comm_mgr.h"

#include <errno.h>

#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/trace.h"
#include "wireless/engine/frame_assembly.h"
#include "wireless/engine/thread_queue.h"
#include "wireless/engine/worker_thread.h"

namespace orv {
namespace {

constexpr int kAssemblyRingSize = 2048;
constexpr int kReadChunk = 36;
// How long one owner call (or the wait for an earlier link's manager) may hold the manager
// without a step before a close lets the manager go.
constexpr int kQuitWaitMs = 500;
// The manager's pace: a person sees no more than one paint in about 30 ms.
constexpr unsigned kPaceMs = 30;

}  // namespace

// One link's manager thread. It holds the staging ring it reads and the predecessor it must
// wait for, so both stay alive for as long as it runs.
class CManagerThread : public CWorkerThread {
  public:
    CManagerThread(CCommMgr& owner, int port, std::shared_ptr<StagingRing> staging,
                   std::shared_ptr<CManagerThread> predecessor)
        : owner_(owner),
          port_(port),
          staging_(std::move(staging)),
          predecessor_(std::move(predecessor)),
          queue_(CThreadQueue::Create()) {}

    std::uint32_t ThreadId() const { return queue_->Id(); }
    StagingRing& Staging() { return *staging_; }
    CThreadQueue& Queue() { return *queue_; }

    // Posts WM_QUIT carrying the acknowledgement, which lives as long as this object.
    bool PostQuit() {
        return PostThreadMessage(ThreadId(), WM_QUIT, 0, reinterpret_cast<LPARAM>(&quitAck_));
    }
    // Waits for the acknowledgement for as long as the manager moves on: a slow or busy
    // machine only delays it. False only when the manager sat in one owner call for a whole
    // stuckMs, the one place it can hang.
    bool WaitQuitAck(int stuckMs) {
        for (;;) {
            const std::uint64_t before = steps_.load();
            if (quitAck_.Wait(stuckMs)) return true;
            const std::uint64_t after = steps_.load();
            if (after == before && after % 2 == 1) return false;
        }
    }
    // Called on entering and on leaving an owner call: odd counts mean the manager is inside.
    void Step() { steps_.fetch_add(1); }
    // After a close that stopped waiting: the notices still queued are dropped, not assembled.
    void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }
    bool Abandoned() const { return abandoned_.load(std::memory_order_relaxed); }
    // CloseComm has begun: a loss taken from now on is the close's doing, not reported.
    void BeginClose() { closing_.store(true); }
    bool Closing() const { return closing_.load(); }
    int PortNo() const { return port_; }
    // True the first time only: the loss is reported once per link.
    bool FirstLoss() { return !std::exchange(lossReported_, true); }
    // Waits for the manager of an earlier link that outlived its close; as that one sits in an
    // owner call, a close counts this wait as one too.
    void WaitForPredecessor() {
        if (!predecessor_) return;
        Step();
        predecessor_->WaitForEnd(-1);
        predecessor_.reset();
        Step();
    }
    // For a thread that could not be started: hands the predecessor back to the owner.
    std::shared_ptr<CManagerThread> ReleasePredecessor() { return std::move(predecessor_); }

  protected:
    int Run() override {
        owner_.ManagerLoop(*this);
        return 0;
    }

  private:
    CCommMgr& owner_;
    const int port_;
    std::shared_ptr<StagingRing> staging_;
    std::shared_ptr<CManagerThread> predecessor_;
    std::shared_ptr<CThreadQueue> queue_;
    CEvent quitAck_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> closing_{false};
    std::atomic<std::uint64_t> steps_{0};
    bool lossReported_ = false;  // manager thread only
};

CCommMgr::CCommMgr() : assemblyRing_(kAssemblyRingSize) {}

CCommMgr::~CCommMgr() {
    CloseComm();
    WaitForManager();
    assemblyRing_.Release();
}

void CCommMgr::SetPauseMs(unsigned ms) {
    pauseMs_ = ms;
    port_.SetClosePauseMs(ms);
}

bool CCommMgr::OpenComm(int port, int baud) {
    if (port == 0) return false;
    if (port_.IsOpen() && port == currentPort_ && manager_) return true;
    // Another port, or a link left without its manager: close it whole, so that one manager
    // thread at most ever serves the port.
    if (port_.IsOpen()) CloseComm();
    overrunCount_.store(0);
    overrunBytes_.store(0);
    port_.SetPortNo(port);
    port_.SetCommParams(baud, 'n', 8, 1);
    port_.SetReadChunk(kReadChunk);
    bool result = port_.OpenPort();
    if (result) {
        auto manager =
            std::make_shared<CManagerThread>(*this, port, port_.Staging(), std::move(lingering_));
        if (manager->CreateThread(false, "comm manager")) {
            manager_ = std::move(manager);
            port_.SetNotifyThread(manager_->ThreadId());
        } else {
            lingering_ = manager->ReleasePredecessor();
            result = false;
        }
    }
    Sleep(pauseMs_);
    currentPort_ = port;
    return result;
}

void CCommMgr::CloseComm() {
    if (manager_) manager_->BeginClose();
    port_.ClosePort();
    if (!manager_) return;
    std::shared_ptr<CManagerThread> manager = std::move(manager_);
    // Notices queued ahead of WM_QUIT are still worked through during this wait.
    if (manager->PostQuit() && manager->WaitQuitAck(kQuitWaitMs)) {
        manager->WaitForEnd(-1);
        return;
    }
    TraceF("manager thread held in one call for %d ms at close; let go\n", kQuitWaitMs);
    manager->Abandon();
    lingering_ = std::move(manager);
}

void CCommMgr::WaitForManager() {
    if (lingering_) lingering_->WaitForEnd(-1);
    lingering_.reset();
}

void CCommMgr::ManagerLoop(CManagerThread& self) {
    self.WaitForPredecessor();
    ThreadMsg msg;
    bool more = self.Queue().GetMessage(msg);
    while (more) {
        if (!self.Abandoned() && msg.message == WM_COMM_RECEIVED) TakeChunk(self, msg);
        if (!self.Abandoned() && msg.message == WM_COMM_LOST) TakeLoss(self, msg);
        if (self.Queue().PeekMessage(msg)) {
            more = msg.message != WM_QUIT;
            continue;
        }
        // Nothing waits: rest for the pace, then take whatever came meanwhile in one go. The
        // frames keep the times the reader stamped, so the pause shows in no figure. A ring
        // half full cuts the rest short: the reader must not wait for room.
        self.Staging().WaitHalfFull(kPaceMs);
        self.Staging().ClearHalfFull();
        more = self.Queue().GetMessage(msg);
    }
    self.Queue().Close();
    if (msg.lParam != 0) reinterpret_cast<CEvent*>(msg.lParam)->Set();
}

// A hang-up reads without an error code; the device is gone then, which ENODEV says. A failed
// read or wait carries the system's own code (a Windows error code on Windows).
void CCommMgr::TakeLoss(CManagerThread& self, const ThreadMsg& msg) {
    if (self.Closing() || !self.FirstLoss()) return;
    const std::string what = "reading COM" + std::to_string(self.PortNo());
    self.Step();
    OnCommLost(msg.wParam != 0 ? Status::FromSystemCode(what, static_cast<int>(msg.wParam))
                               : Status::FromErrno(what, ENODEV));
    self.Step();
}

// A notice names a chunk by its count; position 0 is the ring's first cell, not "no chunk".
void CCommMgr::TakeChunk(CManagerThread& self, const ThreadMsg& msg) {
    const int count = static_cast<int>(msg.lParam & 0xFFFF);
    StagingRing& staging = self.Staging();
    if (count == 0 || msg.wParam >= static_cast<WPARAM>(staging.Size())) return;
    const int taken =
        staging.TakeChunk(&assemblyRing_, static_cast<int>(msg.wParam), count, msg.streamPos);
    frameTime_ = msg.time;
    if (taken < 0) {
        // The bytes after a gap do not continue the frame before it: start afresh, so the
        // sync search finds the next whole frame instead of splicing two halves.
        overrunCount_.fetch_add(1, std::memory_order_relaxed);
        overrunBytes_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
        assemblyRing_.Skip(assemblyRing_.Count());
        return;
    }
    AssembleFrames(assemblyRing_, [this, &self](const std::uint8_t* frame, int length) {
        self.Step();
        OnFrameReceived(frame, length);
        self.Step();
    });
}

}  // namespace orv
