#pragma once
// The data and protocol logs of the wireless demo: text files the user chooses, one line per
// write, "\r\n" line ends, no header and no time stamps.
// Not thread-safe: CZintraModel serialises writes (manager thread) with Toggle/Close (dialog
// thread) under its lock. The save prompt is never shown under that lock.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_time.h"
#include "platform/out_file.h"
#include "platform/prompts.h"
#include "platform/status.h"

namespace orv {

// The argument of Toggle: 1 selects the protocol log ("Pro"), anything else the data log ("Data").
enum LogKind : int { kDataLog = 0, kProtocolLog = 1 };

inline constexpr const char* kLogPromptTitle = "请新建保存实时采样数据的文件";
inline constexpr const char* kLogPromptFilter =
    "Wave Data File (*.txt;*.csv)|*.txt;*.csv|*.txt|*.csv|All Files (*.*)|*.*||";

class CLogFile {
  public:
    static const char* Prefix(int kind) { return kind == kProtocolLog ? "Pro" : "Data"; }
    // "<prefix>_YYYYMMDDhhmmss_mmm.txt", e.g. Pro_20250314093005_042.txt.
    static std::string SuggestedName(int kind, const LocalTime& t);
    // Shows the prompt with the name suggested for the current local time.
    static std::optional<std::string> AskPath(int kind, IPrompts& prompt);

    // Closes an open log; otherwise asks for a file and opens it. Returns whether it is open now.
    bool Toggle(int kind, IPrompts& prompt);
    // Creates or empties path and holds it exclusively. A failure is silent: the log stays closed.
    bool Open(const std::string& path);
    // Takes over a file opened elsewhere (outside the model lock) at path; closes any file
    // held before.
    void Attach(COutFile file, std::string path);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }

    // Each writes one whole line with a single write when the log is open, nothing otherwise.
    // false means the write failed: the log has closed itself and LastError says why
    // ("write <file>: <the system's reason>").
    bool WriteFrame(const std::uint8_t* bytes, int count);
    bool WriteSamples(const std::uint32_t* values, int count);
    const Status& LastError() const { return lastError_; }

    // Line formats: "F0 C0 05\r\n" (hex bytes, single spaces) and "16,32\r\n" (decimal values).
    static void FormatFrameLine(const std::uint8_t* bytes, int count, std::string& out);
    static void FormatSampleLine(const std::uint32_t* values, int count, std::string& out);

  private:
    bool WriteLine();

    COutFile file_;
    std::string line_;  // reused, so steady logging allocates nothing
    std::string path_;  // of the file held, for the failure's account
    Status lastError_;
};

}  // namespace orv
