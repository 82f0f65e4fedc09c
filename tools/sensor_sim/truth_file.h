#pragma once
// The --beats-out file: the header, then the true beats and stretches as the samples reach them.
// A failed write is remembered and reported by Close, so a torn file is never taken for a
// whole one. One thread.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sensor_sim/beat_plan.h"

namespace orv {

class CTruthFile {
  public:
    CTruthFile() = default;
    ~CTruthFile();
    CTruthFile(const CTruthFile&) = delete;
    CTruthFile& operator=(const CTruthFile&) = delete;

    // Creates the file and writes its header; false with the system's reason in error.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Takes the rows the sensor has reached and writes them.
    void Write(std::vector<TruthRow>& rows);
    // False with the reason when a write or the close failed.
    bool Close(std::string& error);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace orv
