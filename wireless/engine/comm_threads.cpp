#include "wireless/engine/comm_threads.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"
#include "platform/serial_line.h"
#include "platform/trace.h"
#include "platform/wait.h"

namespace orv {
namespace {

constexpr int kReadBuffer = 4096;
// Well inside what the kernel's tty buffer (4 KB) holds at 115200 baud (about 350 ms).
constexpr int kRoomWaitMs = 100;

}  // namespace

int CCommReadThread::NextRequest() const {
    const int chunk = readChunk_.load(std::memory_order_relaxed);
    return std::max(1, std::min({chunk, kReadBuffer, staging_->Size()}));
}

int CCommReadThread::WaitForRoom() {
    int room = staging_->Room();
    if (room > 0 || staging_->Taken() == stalledAt_) return room;
    const Deadline deadline(kRoomWaitMs);
    staging_->SetReaderWaiting(true);
    while ((room = staging_->Room()) == 0 && !deadline.Expired()) {
        const WaitResult w =
            WaitForAny({stopEvent_->Signalled(), staging_->RoomFreed()}, deadline.RemainingMs());
        if (w.state == WaitResult::State::Signalled && w.index == 0) {
            room = -1;
            break;
        }
        staging_->ClearRoomSignal();
    }
    staging_->SetReaderWaiting(false);
    if (room == 0) stalledAt_ = staging_->Taken();
    return room;
}

void CCommReadThread::DeliverChunk(const std::uint8_t* bytes, int count) {
    if (count <= 0) return;
    std::uint64_t first = 0;
    const int start = staging_->Store(bytes, count, first);
    const std::uint32_t notify = notifyThread_.load(std::memory_order_relaxed);
    // A failed post loses the notice; its bytes stay in the ring unannounced.
    if (notify != 0)
        PostThreadMessage(notify, WM_COMM_RECEIVED, static_cast<WPARAM>(start),
                          static_cast<LPARAM>(count & 0xFFFF), first, timeGetTime());
}

void CCommReadThread::SetNotifyThread(std::uint32_t threadId) {
    notifyThread_.store(threadId);
    // A reader that ended before it knew whom to tell: tell the new notify thread now. Both
    // this and ReportLost store before they load, so at least one of them posts.
    if (threadId != 0 && lost_.load())
        PostThreadMessage(threadId, WM_COMM_LOST, static_cast<WPARAM>(lostError_.load()), 0);
}

void CCommReadThread::ReportLost(int error) {
    lostError_.store(error);
    lost_.store(true);
    const std::uint32_t notify = notifyThread_.load();
    if (notify != 0) PostThreadMessage(notify, WM_COMM_LOST, static_cast<WPARAM>(error), 0);
}

// Framing, parity and overrun errors and breaks do not stop the reads (a raw tty passes them
// as bytes, a Windows line set up not to abort on errors goes on), so there is nothing to clear
// for reception to go on.
int CCommReadThread::Run() {
    std::array<std::uint8_t, kReadBuffer> buffer;
    const Waitable input = port_->Input();
    int lostError = 0;
    for (;;) {
        const WaitResult w = WaitForAny({stopEvent_->Signalled(), input}, -1);
        if (w.state == WaitResult::State::Failed) {
            lostError = w.error;
            break;
        }
        if (w.index == 0) {
            port_->Purge(CSerialLine::Direction::Input);
            return 0;
        }
        const int room = WaitForRoom();
        if (room < 0) {
            port_->Purge(CSerialLine::Direction::Input);
            return 0;
        }
        const int request = room > 0 ? std::min(room, NextRequest()) : NextRequest();
        const ReadResult r = port_->Read(buffer.data(), static_cast<size_t>(request));
        if (r.state == ReadResult::State::Data)
            DeliverChunk(buffer.data(), static_cast<int>(r.count));
        if (r.state == ReadResult::State::HangUp) {
            TraceF("serial port hung up; reader ends\n");
            lostError = r.error;
            break;
        }
        if (r.state == ReadResult::State::Error) {
            TraceF("serial read failed (error %d); reader ends\n", r.error);
            lostError = r.error;
            break;
        }
    }
    port_->Purge();
    ReportLost(lostError);
    return 0;
}

bool CCommWriteThread::WaitStopOrInput() {
    const WaitResult w = WaitForAny({stopEvent_->Signalled(), queue_->Input()}, -1);
    return w.state != WaitResult::State::Signalled || w.index == 0;
}

bool CCommWriteThread::WriteAll(const std::uint8_t* bytes, size_t count) {
    return port_->Write(bytes, count, -1, stopEvent_->Signalled()).ok();
}

int CCommWriteThread::Run() {
    if (!queue_->Input()) return 0;
    for (;;) {
        ThreadMsg msg;
        if (!queue_->PeekMessage(msg)) {
            if (WaitStopOrInput()) {
                port_->Purge(CSerialLine::Direction::Output);
                break;
            }
            continue;
        }
        auto* block = reinterpret_cast<std::uint8_t*>(msg.lParam);
        const bool isSend = msg.message == WM_COMM_SEND;
        const bool stopped = stopEvent_->IsSet();
        const bool written = isSend && !stopped && WriteAll(block, msg.wParam);
        if (isSend) FreeSendBlock(block);
        if (stopped || (isSend && !written)) {
            port_->Purge();
            break;
        }
    }
    // The writer owns every block posted to it, sent or not.
    for (const ThreadMsg& left : queue_->Close())
        if (left.message == WM_COMM_SEND)
            FreeSendBlock(reinterpret_cast<std::uint8_t*>(left.lParam));
    return 0;
}

}  // namespace orv
