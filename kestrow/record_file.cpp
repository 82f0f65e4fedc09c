#include "kestrow/record_file.h"

#include <cstdio>

#include "platform/local_time.h"

namespace orv {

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
    error_ = Open(*path);
    return error_ ? Outcome::Opened : Outcome::Failed;
}

Status CRecordFile::Open(const std::string& path) {
    Status st = file_.Open(path);
    if (st) path_ = path;
    return st;
}

bool CRecordFile::WriteSample(int sample) {
    if (!file_.IsOpen()) return true;
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%d \r\n", sample);
    Status st = file_.Write(line, static_cast<size_t>(n));
    if (st) return true;
    error_ = Status::FromErrno("write " + path_, st.error());
    Close();
    return false;
}

}  // namespace orv
