#pragma once
// Recording of decoded samples: one "%d \r\n" line per sample, handed to a writer thread of the
// recording's own, so the GUI thread never waits for the disk or for a pipe's reader. A write
// that failed, or a file that could not keep up, closes the recording and is told once.
// Used on the GUI thread only.
#include <ctime>
#include <string>

#include "platform/line_writer.h"
#include "platform/prompts.h"
#include "platform/status.h"
#include "platform/texts.h"

namespace orv {

inline constexpr const char* kRecordDialogTitle = ORV_TEXT("orv", "请新建保存实时采样数据的文件");
inline constexpr const char* kRecordDialogFilter =
    "Wave Data File (*.txt;*.csv)|*.txt;*.hex;*.csv|*.txt|*.hex|*.csv|All Files (*.*)|*.*||";

// "vive_Real_YYYYMMDDhhmmss.txt" for the given local time.
std::string DefaultRecordName(const std::tm& local);

class CRecordFile {
  public:
    enum class Outcome { Opened, Cancelled, Failed };

    // A quarter of an hour of samples at the fastest rate may wait for a slow file.
    static constexpr std::size_t kBufferBytes = 4 << 20;

    CRecordFile() = default;
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // Asks for a new file (default name from the local time now) and creates it, emptying an
    // existing one. On Failed, error() says why.
    Outcome CreateNew(IPrompts& prompts);
    // Creates path for writing, emptied, locked against other programs while open. Never
    // waits: a FIFO that nobody reads is refused.
    Status Open(const std::string& path);
    // Hands one line to the writer when open. A failed write (or one the writer could not keep
    // up with) closes the file and returns false once, so the caller can tell the user;
    // decoding goes on regardless.
    bool WriteSample(int sample);
    // Fails as WriteSample would when the writer failed meanwhile (no sample may follow).
    bool CheckWriter();
    // Takes no more samples; those handed over are still written.
    void Close() { writer_.Close(); }
    // Waits up to timeoutMs for the samples handed over to reach the file: at the end of the
    // program, so none is lost.
    bool Finish(int timeoutMs) { return writer_.WaitForWrites(timeoutMs); }
    bool IsOpen() const { return writer_.IsOpen(); }
    const std::string& Path() const { return writer_.Path(); }
    const Status& error() const { return error_; }

  private:
    CLineWriter writer_{kBufferBytes, "samples"};
    Status error_;
};

}  // namespace orv
