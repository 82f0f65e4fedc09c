#pragma once
// Recording of decoded samples: one "%d \r\n" line per sample, written at once, unbuffered.
// Used on the GUI thread only.
#include <ctime>
#include <string>

#include "platform/out_file.h"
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

    CRecordFile() = default;
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // Asks for a new file (default name from the local time now) and creates it, emptying an
    // existing one. On Failed, error() says why.
    Outcome CreateNew(IPrompts& prompts);
    // Creates path for writing, emptied, locked against other programs while open.
    Status Open(const std::string& path);
    // Writes one line when open. A failed write closes the file and returns false once, so the
    // caller can tell the user; decoding goes on regardless.
    bool WriteSample(int sample);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Path() const { return path_; }
    const Status& error() const { return error_; }

  private:
    COutFile file_;
    std::string path_;
    Status error_;
};

}  // namespace orv
