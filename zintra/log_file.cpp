#include "zintra/log_file.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace orv {

// What a log shares with its writer thread. Lines wait in pending (ends marks where each one
// ends); the writer swaps them out and writes them one by one without the mutex held, so the
// buffers keep their room and steady logging allocates nothing.
struct CLogFile::Writer {
    Writer(COutFile f, std::string p, std::size_t capacity)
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

CLogFile::CLogFile(std::size_t bufferBytes) : bufferBytes_(bufferBytes) {}

CLogFile::~CLogFile() { Close(); }

std::string CLogFile::SuggestedName(int kind, const LocalTime& t) {
    char name[96];
    std::snprintf(name, sizeof name, "%s_%4d%02d%02d%02d%02d%02d_%03d.txt", Prefix(kind), t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    return name;
}

std::optional<std::string> CLogFile::AskPath(int kind, IPrompts& prompt) {
    return prompt.AskSavePath(
        {kLogPromptTitle, SuggestedName(kind, GetLocalTime()), kLogPromptFilter, true});
}

bool CLogFile::Toggle(int kind, IPrompts& prompt) {
    if (IsOpen()) {
        Close();
        return false;
    }
    const std::optional<std::string> path = AskPath(kind, prompt);
    return path && Open(*path);
}

bool CLogFile::Open(const std::string& path) {
    COutFile file;
    if (!file.Open(path)) return false;
    Attach(std::move(file), path);
    return true;
}

void CLogFile::Attach(COutFile file, std::string path) {
    Close();
    auto writer = std::make_shared<Writer>(std::move(file), std::move(path), bufferBytes_);
    // The thread holds the writer, so a log closed while its file is slow lets it finish alone.
    std::thread([writer] { writer->Run(); }).detach();
    writer_ = std::move(writer);
    lastError_ = Status::Ok();
}

void CLogFile::Close() {
    if (!writer_) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->closing = true;
    }
    writer_->changed.notify_all();
    std::erase_if(retired_, [](const std::shared_ptr<Writer>& w) {
        std::lock_guard lock(w->mutex);
        return w->done && (!w->failed || w->told);
    });
    retired_.push_back(std::move(writer_));
}

void CLogFile::FormatFrameLine(const std::uint8_t* bytes, int count, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(' ');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    out.append("\r\n");
}

void CLogFile::FormatSampleLine(const std::uint32_t* values, int count, std::string& out) {
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(',');
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, values[i]).ptr;
        out.append(digits, end);
    }
    out.append("\r\n");
}

bool CLogFile::WriteFrame(const std::uint8_t* bytes, int count) {
    if (!IsOpen()) return true;
    FormatFrameLine(bytes, count, line_);
    return WriteLine();
}

bool CLogFile::WriteSamples(const std::uint32_t* values, int count) {
    if (!IsOpen()) return true;
    FormatSampleLine(values, count, line_);
    return WriteLine();
}

bool CLogFile::WriteLine() {
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    if (w.failed) {
        w.told = true;
        Status why = w.failure;
        lock.unlock();
        return Fail(std::move(why));
    }
    if (w.pending.size() + w.inFlight + line_.size() > w.capacity) {
        const std::size_t notWritten = w.ends.size() + 1;
        lock.unlock();
        return Fail(Status::FromErrno("write " + w.path + " (could not keep up: " +
                                          std::to_string(notWritten) + " frames not written)",
                                      ENOBUFS));
    }
    const bool wake = w.pending.empty();
    w.pending.append(line_);
    w.ends.push_back(w.pending.size());
    lock.unlock();
    if (wake) w.changed.notify_one();
    return true;
}

bool CLogFile::Fail(Status why) {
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

bool CLogFile::CheckWriters() {
    if (writer_) {
        std::unique_lock lock(writer_->mutex);
        if (writer_->failed) {
            writer_->told = true;
            Status why = writer_->failure;
            lock.unlock();
            return Fail(std::move(why));
        }
    }
    for (const std::shared_ptr<Writer>& w : retired_) {
        std::lock_guard lock(w->mutex);
        if (w->failed && !w->told) {
            w->told = true;
            lastError_ = w->failure;
            return false;
        }
    }
    return true;
}

bool CLogFile::WaitForWrites(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto wait = [&](Writer& w, auto finished) {
        std::unique_lock lock(w.mutex);
        if (timeoutMs < 0) {
            w.changed.wait(lock, finished);
            return true;
        }
        return w.changed.wait_until(lock, until, finished);
    };
    bool all = true;
    if (writer_) {
        Writer& w = *writer_;
        all = wait(w, [&w] { return w.done || (w.pending.empty() && w.inFlight == 0); });
    }
    for (const std::shared_ptr<Writer>& r : retired_) {
        Writer& w = *r;
        all = wait(w, [&w] { return w.done; }) && all;
    }
    return all;
}

}  // namespace orv
