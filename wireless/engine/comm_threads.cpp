#include "wireless/engine/comm_threads.h"

#include <algorithm>
#include <array>
#include <chrono>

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

void CCommReadThread::DeliverChunk(const std::uint8_t* bytes, int count, Tick stamp) {
    if (count <= 0) return;
    std::uint64_t first = 0;
    const int start = staging_->Store(bytes, count, first);
    const std::uint32_t notify = notifyThread_.load(std::memory_order_relaxed);
    // A failed post loses the notice; its bytes stay in the ring unannounced.
    if (notify != 0)
        PostThreadMessage(notify, WM_COMM_RECEIVED, static_cast<WPARAM>(start),
                          static_cast<LPARAM>(count & 0xFFFF), first, stamp);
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

// Reads what waits, up to limit bytes (the ring's room, or the read chunk when the ring is full).
// Fills state with a hang-up or error met on the way (after any bytes before it).
int CCommReadThread::ReadWaiting(std::uint8_t* buffer, int limit, ReadResult& state) {
    int total = 0;
    state = {};
    while (total < limit) {
        const int request = limit - total;
        const ReadResult r = port_->Read(buffer + total, static_cast<size_t>(request));
        if (r.state != ReadResult::State::Data) {
            if (r.state != ReadResult::State::Empty) state = r;
            break;
        }
        total += static_cast<int>(r.count);
        if (static_cast<int>(r.count) < request) break;
    }
    return total;
}

// Framing, parity and overrun errors and breaks do not stop the reads (a raw tty passes them
// as bytes, a Windows line set up not to abort on errors goes on), so there is nothing to clear
// for reception to go on.
int CCommReadThread::Run() {
    std::array<std::uint8_t, kReadBuffer> buffer;
    const Waitable input = port_->Input();
    int lostError = 0;
    for (;;) {
        // While the line is busy the reader rests first, so that it wakes at its own pace
        // rather than for every packet; then it takes what came meanwhile without waiting.
        const Waitable stop = stopEvent_->Signalled();
        const int restMs = pacing_.RestMs();
        bool rested = false;
        WaitResult w;
        if (restMs > 0) {
            if (WaitForAny({stop}, restMs).state == WaitResult::State::Signalled) {
                port_->Purge(CSerialLine::Direction::Input);
                return 0;
            }
            w = WaitForAny({stop, input}, 0);
            rested = w.state == WaitResult::State::Signalled;
        }
        if (!rested) w = WaitForAny({stop, input}, -1);
        if (w.state == WaitResult::State::Failed) {
            lostError = w.error;
            break;
        }
        if (w.state != WaitResult::State::Signalled) continue;
        if (w.index == 0) {
            port_->Purge(CSerialLine::Direction::Input);
            return 0;
        }
        const int room = WaitForRoom();
        if (room < 0) {
            port_->Purge(CSerialLine::Direction::Input);
            return 0;
        }
        const int limit = room > 0 ? std::min(room, kReadBuffer) : NextRequest();
        ReadResult end;
        const int count = ReadWaiting(buffer.data(), limit, end);
        if (count > 0) {
            const std::int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count();
            // Announced chunks keep to the read chunk, each stamped by its last byte.
            const int chunk = NextRequest();
            pacing_.Time(count, nowNs, timeGetTime(), rested, [&](int offset, int n, Tick stamp) {
                for (int done = 0; done < n; done += chunk)
                    DeliverChunk(buffer.data() + offset + done, std::min(chunk, n - done), stamp);
            });
        }
        if (end.state == ReadResult::State::HangUp) {
            TraceF("serial port hung up; reader ends\n");
            lostError = end.error;
            break;
        }
        if (end.state == ReadResult::State::Error) {
            TraceF("serial read failed (error %d); reader ends\n", end.error);
            lostError = end.error;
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
