#pragma once
// An EDF+ file written either live through libedf (CEdfWriter) or, when the caller has no
// libedf handle to spare (libedf keeps at most 64 files open in a process), spooled: its records
// and annotations go to "<path>.spool", a file of our own, and the EDF+ file is written from it
// through one libedf handle when it is closed, then the spool is removed. Either way the result
// is the same EDF+ file. One thread at a time, as CEdfWriter.
#include <cstdio>
#include <string>
#include <vector>

#include "edf/edf_writer.h"
#include "platform/status.h"

namespace orv {

class CEdfFile {
  public:
    CEdfFile() = default;
    CEdfFile(const CEdfFile&) = delete;
    CEdfFile& operator=(const CEdfFile&) = delete;
    ~CEdfFile() { Close(); }

    // live: through libedf at once; otherwise spooled until Close.
    Status Open(const std::string& path, const EdfHeader& header, bool live);
    Status WriteRecord(const std::vector<const int*>& signals);
    Status Annotate(long long onsetMicroseconds, const std::string& text);
    // Finishes the EDF+ file (for a spooled one: writes it whole from the spool).
    Status Close();
    bool IsOpen() const { return live_.IsOpen() || spool_ != nullptr; }
    bool IsLive() const { return live_.IsOpen(); }
    // The spool of path, while it is spooled.
    static std::string SpoolPath(const std::string& path) { return path + ".spool"; }

  private:
    Status SpoolFailed(const char* what);
    // Writes the EDF+ file from the spool, read from its start.
    Status WriteFromSpool();

    CEdfWriter live_;
    std::FILE* spool_ = nullptr;
    std::string path_;
    EdfHeader header_;
    size_t recordInts_ = 0;  // samples of one record, all signals
};

}  // namespace orv
