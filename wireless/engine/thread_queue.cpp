/*
 * Delivers messages between threads by identifier. A post finds the queue in a shared registry,
 * holds it by a strong reference and appends under the queue's own mutex; the owner takes messages
 * out by blocking, by polling or by waiting on the Input event. The registry mutex and a queue's
 * mutex are never held together, so they have no lock order to respect; keep it that way when
 * changing Close or PostThreadMessage.
 */
#include "wireless/engine/thread_queue.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace orv {
namespace {

// Identifiers to queues. Weak references: a queue lives as long as its thread keeps it.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::weak_ptr<CThreadQueue>> queues;
    std::uint32_t lastId = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void Unregister(std::uint32_t id) {
    Registry& r = TheRegistry();
    const std::lock_guard lock(r.mutex);
    r.queues.erase(id);
}

}  // namespace

std::shared_ptr<CThreadQueue> CThreadQueue::Create() {
    Registry& r = TheRegistry();
    const std::lock_guard lock(r.mutex);
    // Identifiers are never 0 (0 means "no thread") and never reused while registered.
    do {
        ++r.lastId;
    } while (r.lastId == 0 || r.queues.count(r.lastId) != 0);
    std::shared_ptr<CThreadQueue> queue(new CThreadQueue(r.lastId));
    r.queues[queue->id_] = queue;
    return queue;
}

CThreadQueue::~CThreadQueue() {
    // After Close the identifier is already free and may belong to a newer queue, so erasing it
    // again could unregister that one.
    if (!closed_) Unregister(id_);
}

bool CThreadQueue::Post(const ThreadMsg& msg) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (count_ == slots_.size()) {
            std::vector<ThreadMsg> grown(slots_.empty() ? 16 : slots_.size() * 2);
            // Messages are unrolled to the front because their wrapped positions depend on the old
            // size: with 16 slots and head_ 5, slot 5 moves to 0 and slot 4 to 15.
            for (size_t i = 0; i < count_; ++i) grown[i] = slots_[(head_ + i) % slots_.size()];
            slots_.swap(grown);
            head_ = 0;
        }
        slots_[(head_ + count_) % slots_.size()] = msg;
        // Only the step from empty to one message sets the event. Doing it under the mutex keeps
        // it in step with the Reset in TakeFront.
        if (count_++ == 0 && input_) input_->Set();
    }
    arrived_.notify_one();
    return true;
}

void CThreadQueue::TakeFront(ThreadMsg& msg) {
    msg = slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    if (--count_ == 0 && input_) input_->Reset();
}

bool CThreadQueue::GetMessage(ThreadMsg& msg) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return count_ > 0; });
    TakeFront(msg);
    return msg.message != WM_QUIT;
}

bool CThreadQueue::PeekMessage(ThreadMsg& msg) {
    const std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    TakeFront(msg);
    return true;
}

Waitable CThreadQueue::Input() {
    const std::lock_guard lock(mutex_);
    if (!input_) {
        auto input = std::make_unique<CEvent>(true);
        if (!input->IsValid()) return {};
        // Messages posted before the event existed signalled nothing, so it has to start out set
        // for them.
        if (count_ > 0) input->Set();
        input_ = std::move(input);
    }
    return input_->Signalled();
}

std::vector<ThreadMsg> CThreadQueue::Close() {
    std::vector<ThreadMsg> left;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return left;
        closed_ = true;
        while (count_ > 0) {
            ThreadMsg msg;
            TakeFront(msg);
            left.push_back(msg);
        }
    }
    Unregister(id_);
    return left;
}

bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, WPARAM wParam, LPARAM lParam,
                       std::uint64_t streamPos, std::uint32_t time) {
    // Declared outside the lock's scope: if this becomes the last reference, the destructor locks
    // the registry itself and would deadlock inside.
    std::shared_ptr<CThreadQueue> queue;
    {
        Registry& r = TheRegistry();
        const std::lock_guard lock(r.mutex);
        const auto it = r.queues.find(threadId);
        if (it != r.queues.end()) queue = it->second.lock();
    }
    return queue && queue->Post({message, wParam, lParam, streamPos, time});
}

// malloc(0) may return null, which would look like a failure, so an empty block still asks for one
// byte.
std::uint8_t* NewSendBlock(size_t n) { return static_cast<std::uint8_t*>(std::malloc(n ? n : 1)); }

void FreeSendBlock(std::uint8_t* block) { std::free(block); }

bool PostSend(std::uint32_t writerThreadId, const std::uint8_t* data, size_t n) {
    std::uint8_t* block = NewSendBlock(n);
    if (!block) return false;
    if (n) std::memcpy(block, data, n);
    if (PostThreadMessage(writerThreadId, WM_COMM_SEND, n, reinterpret_cast<LPARAM>(block)))
        return true;
    FreeSendBlock(block);
    return false;
}

}  // namespace orv
