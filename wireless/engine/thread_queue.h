#pragma once
// Thread messages of the wireless engine: a small queue per thread, reached by the thread's
// identifier, with the posting and taking calls of the platform the engine was first written
// for (PostThreadMessage, GetMessage, PeekMessage). A post to an identifier without a queue, or
// to a queue whose thread has ended, fails and the sender keeps what it posted.
//
// Threads: any thread may post; only the queue's own thread takes messages out.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/waitable.h"
#include "wireless/engine/comm_event.h"

namespace orv {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_USER = 0x0400;
// Reader → manager: a chunk is in the staging ring. wParam: its position; lParam: its byte
// count in the low 16 bits; streamPos: the number of its first byte in the received stream;
// time: when the reader read it.
constexpr std::uint32_t WM_COMM_RECEIVED = WM_USER + 150;
// Anyone → writer: wParam bytes to send from the block in lParam (from NewSendBlock), which
// the writer then owns and releases.
constexpr std::uint32_t WM_COMM_SEND = WM_USER + 151;
// Reader → manager: the reader ended on its own (the device hung up or a read failed).
// wParam: the system's code of the failed read (errno; a Windows error code on Windows), 0
// when the device hung up without one.
constexpr std::uint32_t WM_COMM_LOST = WM_USER + 152;

struct ThreadMsg {
    std::uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Lets the manager tell a chunk that is still in the staging ring from one the reader has
    // since written over; the ring position alone repeats every lap.
    std::uint64_t streamPos = 0;
    // The multimedia clock's reading when the message was posted (as a Windows message's time).
    std::uint32_t time = 0;
};

class CThreadQueue {
  public:
    // A new queue registered under a fresh identifier, made by the owner of a thread before
    // the thread starts, so nothing posted to the thread can arrive before its queue exists.
    static std::shared_ptr<CThreadQueue> Create();
    ~CThreadQueue();
    CThreadQueue(const CThreadQueue&) = delete;
    CThreadQueue& operator=(const CThreadQueue&) = delete;

    std::uint32_t Id() const { return id_; }
    // Appends a message; false once the queue is closed.
    bool Post(const ThreadMsg& msg);
    // Waits for the next message; false when it is WM_QUIT (msg is filled either way).
    bool GetMessage(ThreadMsg& msg);
    // Takes the next message without waiting; false when none is waiting.
    bool PeekMessage(ThreadMsg& msg);
    // Signalled while messages wait, for waiting beside other events; made on first use.
    Waitable Input();
    // Refuses further posts, unregisters the identifier and hands back what was still queued.
    std::vector<ThreadMsg> Close();

  private:
    explicit CThreadQueue(std::uint32_t id) : id_(id) {}
    void TakeFront(ThreadMsg& msg);  // mutex held, queue not empty

    const std::uint32_t id_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    // A circular store that grows by doubling and never shrinks: no allocation per message.
    std::vector<ThreadMsg> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
    bool closed_ = false;
    std::unique_ptr<CEvent> input_;  // made on first use; set exactly while count_ > 0
};

// Posts to the queue registered under threadId; false when there is none or it is closed.
bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, WPARAM wParam, LPARAM lParam,
                       std::uint64_t streamPos = 0, std::uint32_t time = 0);

// Blocks for WM_COMM_SEND. A block that could not be posted stays with its sender.
std::uint8_t* NewSendBlock(size_t n);
void FreeSendBlock(std::uint8_t* block);
// Copies n bytes into a new block and posts it to the writer; false (and nothing kept) when
// no block could be made or the post failed.
bool PostSend(std::uint32_t writerThreadId, const std::uint8_t* data, size_t n);

}  // namespace orv
