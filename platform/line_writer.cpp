#include "platform/line_writer.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/detached_thread.h"

namespace orv {
namespace {

constexpr auto kGather = std::chrono::milliseconds(5);

}  // namespace

// What the owner shares with its writer thread. Lines wait in pending (ends marks where each one
// ends); the writer swaps them out and writes them one by one without the mutex held, so the
// buffers keep their room and steady logging allocates nothing.
struct CLineWriter::Shared {
    Shared(COutFile f, std::string p, std::size_t capacity)
        : file(std::move(f)), path(std::move(p)), capacity(capacity) {
        pending.reserve(capacity);
        ends.reserve(capacity / 16);
    }

    // Writer thread: until closed and drained, dropped, or a write fails.
    void Run() {
        std::string batch;
        std::vector<std::size_t> batchEnds;
        batch.reserve(capacity);
        batchEnds.reserve(capacity / 16);
        for (;;) {
            {
                std::unique_lock lock(mutex);
                inFlight = 0;
                changed.notify_all();
                changed.wait(lock, [this] { return !pending.empty() || closing || dropped; });
                // Lines come in bursts (the frames a manager's wake-up hands on, one by one):
                // gathering them a little writes a burst in one wake-up, not one a line.
                changed.wait_for(lock, kGather, [this] {
                    return closing || dropped || pending.size() >= capacity / 4;
                });
                if (dropped || failed || pending.empty()) break;
                batch.swap(pending);
                batchEnds.swap(ends);
                pending.clear();
                ends.clear();
                inFlight = batch.size();
            }
            if (!WriteBatch(batch, batchEnds)) break;
            batch.clear();
            batchEnds.clear();
        }
        file.Close();
        std::lock_guard lock(mutex);
        inFlight = 0;
        done = true;
        changed.notify_all();
    }

    bool WriteBatch(const std::string& batch, const std::vector<std::size_t>& batchEnds) {
        std::size_t start = 0;
        for (std::size_t end : batchEnds) {
            // One write per line, so a failed one takes back that line only.
            Status st = file.Write(batch.data() + start, end - start);
            std::lock_guard lock(mutex);
            if (!st) {
                failed = true;
                failure = st.error() != 0 ? Status::FromErrno("write " + path, st.error())
                                          : std::move(st);
                return false;
            }
            if (dropped) return false;
            start = end;
        }
        return true;
    }

    std::mutex mutex;
    std::condition_variable changed;
    COutFile file;  // writer thread only, once started
    const std::string path;
    const std::size_t capacity;
    std::string pending;
    std::vector<std::size_t> ends;
    std::size_t inFlight = 0;  // bytes the writer took and has not finished
    bool closing = false;      // no more lines come
    bool dropped = false;      // the waiting lines are given up
    bool failed = false;       // a write failed; failure says why
    bool told = false;         // the failure has been handed to the log's user
    bool done = false;         // the thread has closed the file
    Status failure;
};

CLineWriter::CLineWriter(std::size_t bufferBytes, std::string unit)
    : bufferBytes_(bufferBytes), unit_(std::move(unit)) {}

CLineWriter::~CLineWriter() { Close(); }

Status CLineWriter::Open(const std::string& path) {
    COutFile file;
    if (Status st = file.Open(path); !st) return st;
    Attach(std::move(file), path);
    return Status::Ok();
}

void CLineWriter::Attach(COutFile file, std::string path) {
    Close();
    path_ = path;
    auto writer = std::make_shared<Shared>(std::move(file), std::move(path), bufferBytes_);
    // The thread holds the writer, so a file closed while it is slow lets it finish alone.
    RunDetached([writer] { writer->Run(); });
    writer_ = std::move(writer);
    lastError_ = Status::Ok();
}

void CLineWriter::Close() {
    if (!writer_) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->closing = true;
    }
    writer_->changed.notify_all();
    std::erase_if(retired_, [](const std::shared_ptr<Shared>& w) {
        std::lock_guard lock(w->mutex);
        return w->done && (!w->failed || w->told);
    });
    retired_.push_back(std::move(writer_));
}

bool CLineWriter::Write(std::string_view line) {
    if (!writer_) return true;
    Shared& w = *writer_;
    std::unique_lock lock(w.mutex);
    if (w.failed) {
        w.told = true;
        Status why = w.failure;
        lock.unlock();
        return Fail(std::move(why));
    }
    if (w.pending.size() + w.inFlight + line.size() > w.capacity) {
        const std::size_t notWritten = w.ends.size() + 1;
        lock.unlock();
        return Fail(Status::FromErrno("write " + w.path +
                                          " (could not keep up: " + std::to_string(notWritten) +
                                          " " + unit_ + " not written)",
                                      ENOBUFS));
    }
    const bool wake = w.pending.empty();
    w.pending.append(line);
    w.ends.push_back(w.pending.size());
    lock.unlock();
    if (wake) w.changed.notify_one();
    return true;
}

bool CLineWriter::Fail(Status why) {
    {
        std::lock_guard lock(writer_->mutex);
        writer_->dropped = true;
        writer_->pending.clear();
        writer_->ends.clear();
    }
    Close();
    lastError_ = std::move(why);
    return false;
}

bool CLineWriter::CheckWriters() {
    if (writer_) {
        std::unique_lock lock(writer_->mutex);
        if (writer_->failed) {
            writer_->told = true;
            Status why = writer_->failure;
            lock.unlock();
            return Fail(std::move(why));
        }
    }
    for (const std::shared_ptr<Shared>& w : retired_) {
        std::lock_guard lock(w->mutex);
        if (w->failed && !w->told) {
            w->told = true;
            lastError_ = w->failure;
            return false;
        }
    }
    return true;
}

bool CLineWriter::WaitForWrites(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto wait = [&](Shared& w, auto finished) {
        std::unique_lock lock(w.mutex);
        if (timeoutMs < 0) {
            w.changed.wait(lock, finished);
            return true;
        }
        return w.changed.wait_until(lock, until, finished);
    };
    bool all = true;
    if (writer_) {
        Shared& w = *writer_;
        all = wait(w, [&w] { return w.done || (w.pending.empty() && w.inFlight == 0); });
    }
    for (const std::shared_ptr<Shared>& r : retired_) {
        Shared& w = *r;
        all = wait(w, [&w] { return w.done; }) && all;
    }
    return all;
}

}  // namespace orv
