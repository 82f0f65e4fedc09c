/*
 * Names, opens and feeds the recording of samples. A writer failure seen by WriteSample or
 * CheckWriter leaves its cause in error_ and returns false; with no file open, WriteSample returns
 * true, so callers need not ask first.
 */
#include "kestrow/record_file.h"

#include <cstdio>

#include "platform/local_time.h"

namespace orv {

// 7 March 2024, 09:05:02 gives "vive_Real_20240307090502.txt"; std::tm counts years from 1900 and
// months from 0.
std::string DefaultRecordName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "vive_Real_%4d%02d%02d%02d%02d%02d.txt", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

CRecordFile::Outcome CRecordFile::CreateNew(IPrompts& prompts) {
    const LocalTime now = GetLocalTime();
    std::tm local{};
    local.tm_year = now.year - 1900;
    local.tm_mon = now.month - 1;
    local.tm_mday = now.day;
    local.tm_hour = now.hour;
    local.tm_min = now.minute;
    local.tm_sec = now.second;
    const auto path = prompts.AskSavePath(
        {kRecordDialogTitle, DefaultRecordName(local), kRecordDialogFilter, true});
    if (!path) return Outcome::Cancelled;
    // A Status converts to true on success.
    error_ = Open(*path);
    return error_ ? Outcome::Opened : Outcome::Failed;
}

Status CRecordFile::Open(const std::string& path) { return writer_.Open(path); }

bool CRecordFile::WriteSample(int sample) {
    if (!writer_.IsOpen()) return true;
    char line[24];
    // The longest line, for -2147483648, takes 14 characters and the terminator, so n is never a
    // cut-off length.
    const int n = std::snprintf(line, sizeof line, "%d \r\n", sample);
    if (writer_.Write(std::string_view(line, static_cast<size_t>(n)))) return true;
    error_ = writer_.LastError();
    return false;
}

bool CRecordFile::CheckWriter() {
    if (writer_.CheckWriters()) return true;
    error_ = writer_.LastError();
    return false;
}

}  // namespace orv
