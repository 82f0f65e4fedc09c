#pragma once
// Writes an EDF+ file (continuous, EDF+C) through libedf: signals of raw digital samples, one data
// record at a time, and time-stamped annotations. A thin owner of one libedf handle; libedf keeps
// its open files in one table without a lock, so every writer in a process is used from one
// thread at a time.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace orv {

struct EdfSignal {
    std::string label;       // at most 16 characters
    std::string dimension;   // at most 8
    std::string transducer;  // at most 80
    int samplesPerRecord = 1;
    int digitalMin = 0, digitalMax = 1;
    double physicalMin = 0, physicalMax = 1;
};

struct EdfHeader {
    std::vector<EdfSignal> signals;
    int recordMicroseconds = 1000000;  // a whole number of 10 µs, 1 ms .. 60 s
    std::optional<std::tm> start;      // local time; without it libedf writes the time of opening
    int annotationSignals = 1;         // one annotation per signal and record fits for sure
    std::string equipment;
    std::string recordingNote;
};

class CEdfWriter {
  public:
    CEdfWriter() = default;
    CEdfWriter(const CEdfWriter&) = delete;
    CEdfWriter& operator=(const CEdfWriter&) = delete;
    ~CEdfWriter() { Close(); }

    // Creates path (an existing file is replaced) with the header's signals.
    Status Open(const std::string& path, const EdfHeader& header);
    // One data record: for each signal in order, its samplesPerRecord digital samples.
    Status WriteRecord(const std::vector<const int*>& signals);
    // onsetMicroseconds from the start of the file, at 100 µs resolution; UTF-8 text.
    Status Annotate(long long onsetMicroseconds, const std::string& text);
    // Writes the annotations and the header's record count; a failure is the file's last word.
    Status Close();
    bool IsOpen() const { return handle_ >= 0; }
    long long Records() const { return records_; }

  private:
    Status Fail(const std::string& what);

    int handle_ = -1;
    int signals_ = 0;
    long long records_ = 0;
    std::string path_;
};

}  // namespace orv
