#pragma once
// The data and protocol logs of the wireless demo: text files the user chooses, one line per
// write, "\r\n" line ends, no header and no time stamps.
//
// Lines are written by a writer thread of the log's own (CLineWriter): whoever hands a line over
// never waits for the disk, and a log whose writer failed or could not keep up closes itself and
// says why once.
//
// Not thread-safe: CZintraModel serialises writes (manager thread) with Toggle/Close (dialog
// thread) under its lock. The save prompt is never shown under that lock, and no call here
// waits for a write except WaitForWrites.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_writer.h"
#include "platform/local_time.h"
#include "platform/out_file.h"
#include "platform/prompts.h"
#include "platform/status.h"
#include "platform/texts.h"

namespace orv {

// The argument of Toggle: 1 selects the protocol log ("Pro"), anything else the data log ("Data").
enum LogKind : int { kDataLog = 0, kProtocolLog = 1 };

inline constexpr const char* kLogPromptTitle = ORV_TEXT("orv", "请新建保存实时采样数据的文件");
inline constexpr const char* kLogPromptFilter =
    "Wave Data File (*.txt;*.csv)|*.txt;*.csv|*.txt|*.csv|All Files (*.*)|*.*||";

class CLogFile {
  public:
    // Bytes of lines that may wait for the writer: at 115200 baud, half a minute of frames.
    static constexpr std::size_t kDefaultBuffer = 1 << 20;

    // Closing the log does not wait: lines already handed over are still written.
    explicit CLogFile(std::size_t bufferBytes = kDefaultBuffer);
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    static const char* Prefix(int kind) { return kind == kProtocolLog ? "Pro" : "Data"; }
    // "<prefix>_YYYYMMDDhhmmss_mmm.txt", e.g. Pro_20250314093005_042.txt.
    static std::string SuggestedName(int kind, const LocalTime& t);
    // Shows the prompt with the name suggested for the current local time.
    static std::optional<std::string> AskPath(int kind, IPrompts& prompt);

    // Closes an open log; otherwise asks for a file and opens it. Returns whether it is open now.
    bool Toggle(int kind, IPrompts& prompt);
    // Creates or empties path and holds it exclusively. A failure is silent: the log stays closed.
    bool Open(const std::string& path);
    // Takes over a file opened elsewhere (outside the model lock) at path and starts its
    // writer; closes any file held before.
    void Attach(COutFile file, std::string path);
    // Takes no more lines; the writer writes those handed over and then closes the file.
    void Close();
    bool IsOpen() const { return writer_.IsOpen(); }

    // Each hands one whole line to the writer when the log is open, nothing otherwise; the
    // writer writes it with a single write. false means the log failed: its writer could not
    // write ("write <file>: <the system's reason>"), or the line found the buffer full
    // ("write <file> (could not keep up: N frames not written): ..."), and the log has closed
    // itself; LastError says why. The lines still waiting are then dropped and counted.
    bool WriteFrame(const std::uint8_t* bytes, int count);
    bool WriteSamples(const std::uint32_t* values, int count);
    const Status& LastError() const { return writer_.LastError(); }
    // Fails the log, as a write would, when a writer (of this file or of one closed before)
    // failed meanwhile; false then, with LastError set. For a periodic check, so a failure is
    // told even when no further line comes.
    bool CheckWriters() { return writer_.CheckWriters(); }
    // Waits up to timeoutMs (negative: no limit) until every line handed over has been
    // written or dropped and every closed file is closed. Never on a GUI thread.
    bool WaitForWrites(int timeoutMs) { return writer_.WaitForWrites(timeoutMs); }

    // Line formats: "F0 C0 05\r\n" (hex bytes, single spaces) and "16,32\r\n" (decimal values).
    static void FormatFrameLine(const std::uint8_t* bytes, int count, std::string& out);
    static void FormatSampleLine(const std::uint32_t* values, int count, std::string& out);

  private:
    CLineWriter writer_;
    std::string line_;  // reused, so steady logging allocates nothing
};

}  // namespace orv
