/*
 * Runs one serial port with a reader and a writer thread that share the port and a single stop
 * event. The reader also gets the staging ring, from which TakeReceived copies. OpenPort finds the
 * device, prepares the line and only then starts the threads; ClosePort signals the stop event,
 * waits for both threads and then drops the port and the ring. Line settings are stored first and
 * read while opening.
 */
#include "wireless/engine/brin_comm.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/serial_line.h"
#include "platform/trace.h"

namespace orv {
namespace {

// Applies to each thread separately, so a close with both stuck can take 20 s.
constexpr int kStopWaitMs = 10000;
// The driver queues the receiver's port asks for where the system lets a program choose them.
constexpr unsigned kInQueue = 4096;
constexpr unsigned kOutQueue = 1024;

}  // namespace

std::string FormatModeString(int baud, char parity, int dataBits, int stopBits) {
    char text[96];
    std::snprintf(text, sizeof text, "baud=%d  parity=%c  data=%d  stop=%d", baud, parity, dataBits,
                  stopBits);
    return text;
}

CBrinComm::~CBrinComm() {
    if (IsOpen()) ClosePort();
    staging_.reset();
}

// Only stores the values: the line and the reader's pacing take them at the next OpenPort.
void CBrinComm::SetCommParams(int baud, char parity, int dataBits, int stopBits) {
    baud_ = baud;
    parity_ = parity;
    dataBits_ = dataBits;
    stopBits_ = stopBits;
}

// Kept for the next reader as well as passed to a running one.
void CBrinComm::SetReadChunk(int n) {
    readChunk_ = n;
    if (reader_) reader_->SetReadChunk(n);
}

// The id is not stored, so without a reader the call has no effect, and each reopening needs it
// again.
void CBrinComm::SetNotifyThread(std::uint32_t threadId) {
    if (reader_) reader_->SetNotifyThread(threadId);
}

bool CBrinComm::OpenPort() {
    if (portNo_ == 0) {
        openError_ = Status::BadArgument("no port number");
        return false;
    }
    // Closing comes before the lookup, so a failed reopen leaves the earlier port closed.
    if (IsOpen()) ClosePort();
    const std::string device = ResolveComPort(portNo_);
    if (device.empty()) {
        openError_ = Status::BadArgument("COM" + std::to_string(portNo_) + " does not exist");
        return false;
    }
    // Exclusive use, reading and writing, character devices only.
    auto port = std::make_shared<CSerialLine>();
    port->SetDriverQueues(kInQueue, kOutQueue);
    if (Status st = port->Open(device); !st) {
        TraceF("open COM%d: %s\n", portNo_, st.message().c_str());
        openError_ = st;
        return false;
    }
    auto staging = std::make_shared<StagingRing>(stagingSize_);
    if (!staging->IsAllocated()) {
        openError_ = Status::FromErrno("staging ring", ENOMEM);
        return false;
    }
    port_ = std::move(port);
    staging_ = std::move(staging);
    // Done before the threads start, so neither works on a line still carrying its earlier
    // settings.
    port_->Purge();
    ApplyLineSettings();
    if (!StartThreads()) {
        ReleaseAll();
        openError_ = Status::FromErrno("reader and writer threads", EAGAIN);
        return false;
    }
    openError_ = Status::Ok();
    return true;
}

// A setting the driver refuses leaves the line as it was; it does not fail the open.
void CBrinComm::ApplyLineSettings() {
    const std::string mode = FormatModeString(baud_, parity_, dataBits_, stopBits_);
    TraceF("%s\n", mode.c_str());
    if (!port_) return;
    // A negative baud becomes 0 instead of wrapping to a huge unsigned value; parity 'N' is passed
    // as 'n'.
    const LineSettings settings{
        static_cast<unsigned>(baud_ > 0 ? baud_ : 0),
        static_cast<char>(std::tolower(static_cast<unsigned char>(parity_))), dataBits_, stopBits_};
    if (Status st = port_->Configure(settings); !st) TraceF("%s\n", st.message().c_str());
    port_->SetModemLines(true, true);
}

bool CBrinComm::StartThreads() {
    auto stop = std::make_shared<CEvent>(true);
    if (!stop->IsValid()) return false;
    auto reader = std::make_shared<CCommReadThread>(
        port_, stop, staging_, readChunk_,
        ReadPacing::ByteNanos(baud_, dataBits_, parity_, stopBits_));
    auto writer = std::make_shared<CCommWriteThread>(port_, stop);
    if (!reader->CreateThread(true, "comm reader")) return false;
    if (!writer->CreateThread(true, "comm writer")) {
        // The reader is already running here and must be stopped; the members are still unset, so
        // ClosePort could not reach it.
        stop->Set();
        StopThread(*reader, "reader");
        return false;
    }
    stopEvent_ = std::move(stop);
    reader_ = std::move(reader);
    writer_ = std::move(writer);
    return true;
}

void CBrinComm::StopThread(CWorkerThread& thread, const char* name) {
    if (!thread.WaitForEnd(kStopWaitMs)) TraceF("serial %s did not end in time; let go\n", name);
}

bool CBrinComm::ClosePort() {
    if (!IsOpen()) return true;
    // Must precede the waits, since both threads watch this one event.
    if (stopEvent_) stopEvent_->Set();
    // Each thread is waited for in turn; then pending output is discarded.
    if (reader_) StopThread(*reader_, "reader");
    port_->Purge(CSerialLine::Direction::Output);
    if (writer_) StopThread(*writer_, "writer");
    // The writer may have queued more output between the first purge and its end.
    port_->Purge(CSerialLine::Direction::Output);
    reader_.reset();
    writer_.reset();
    stopEvent_.reset();
    port_.reset();
    Sleep(closePauseMs_);
    staging_.reset();
    return true;
}

void CBrinComm::ReleaseAll() {
    reader_.reset();
    writer_.reset();
    stopEvent_.reset();
    port_.reset();
    staging_.reset();
}

// Returns 0 when there is no ring, as before the first open or after a close.
int CBrinComm::TakeReceived(ByteRing* destination, int start, int count) const {
    return staging_ ? staging_->CopyTo(destination, start, count) : 0;
}

}  // namespace orv
