#pragma once
// Whole lines written to a file by a thread of the writer's own, fed through a bounded buffer:
// whoever hands a line over never waits for the disk or for a pipe's reader, and a slow file
// costs nothing but buffer room. A writer whose write failed (full disk, removed medium, a
// pipe whose reader left), or whose buffer overflowed because the file could not keep up,
// closes itself and says why once. Both programs' logs and recordings write through it.
//
// Not thread-safe: its owner serialises calls. No call waits for a write except WaitForWrites.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/out_file.h"
#include "platform/status.h"

namespace orv {

class CLineWriter {
  public:
    // bufferBytes: lines that may wait for the file. unit names a line in the overflow message
    // ("could not keep up: 12 frames not written").
    CLineWriter(std::size_t bufferBytes, std::string unit);
    // Takes no more lines; those handed over are still written by the thread, which ends alone.
    ~CLineWriter();
    CLineWriter(const CLineWriter&) = delete;
    CLineWriter& operator=(const CLineWriter&) = delete;

    // Opens path (never waiting: a FIFO nobody reads is refused) and starts its writer.
    Status Open(const std::string& path);
    // Takes over a file opened elsewhere at path and starts its writer; closes any file before.
    void Attach(COutFile file, std::string path);
    // Takes no more lines; the writer writes those handed over and then closes the file.
    void Close();
    bool IsOpen() const { return writer_ != nullptr; }
    const std::string& Path() const { return path_; }

    // Hands one whole line to the writer when open (true and nothing otherwise); it is written
    // with a single write. false: the writer failed ("write <file>: <reason>") or the line found
    // the buffer full; the writer has closed itself, LastError says why, and the lines still
    // waiting are dropped.
    bool Write(std::string_view line);
    const Status& LastError() const { return lastError_; }
    // Fails as a write would when a writer (of this file or of one closed before) failed
    // meanwhile, so a failure is told even when no further line comes.
    bool CheckWriters();
    // Waits up to timeoutMs (negative: no limit) until every line handed over has been written
    // or dropped and every closed file is closed. Never on a GUI thread.
    bool WaitForWrites(int timeoutMs);

  private:
    struct Shared;
    bool Fail(Status why);

    const std::size_t bufferBytes_;
    const std::string unit_;
    std::string path_;
    std::shared_ptr<Shared> writer_;                // of the open file
    std::vector<std::shared_ptr<Shared>> retired_;  // closed, possibly still writing
    Status lastError_;
};

}  // namespace orv
