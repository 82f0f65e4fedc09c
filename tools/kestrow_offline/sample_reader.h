#pragma once
// Reads a record file's samples one at a time, "%d \r\n" lines as the dialog writes them, with
// memory bounded by a short line whatever the file's size. Bad input is named by its line and
// shown quoted and shortened, never raw. One reader per stream; no Qt.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace orv {

// The largest sample a record can hold: the dialog records the 16-bit value it decoded.
inline constexpr int kMaxRecordedSample = 65535;

// text as a terminal may show it: in double quotes, printable ASCII kept, quotes and backslashes
// escaped, every other byte as \xNN; cut after maxBytes of input with "..." after the quote.
std::string QuoteForTerminal(std::string_view text, std::size_t maxBytes = 40);

class CSampleReader {
  public:
    enum class Result { Sample, End, Error };

    // name: what error messages call the stream (the file's path).
    CSampleReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

    // The next sample, skipping blank lines; Error with the reason in Error() at the first line
    // that holds anything but one whole number from 0 to kMaxRecordedSample.
    Result Next(int& sample);

    const std::string& Error() const { return error_; }

  private:
    // Reads one line into line_, or its first kKeep bytes with tooLong_ set; false at the end of
    // the stream.
    bool ReadLine();
    Result Fail(const std::string& why);

    static constexpr std::size_t kKeep = 64;  // a sample line is far shorter
    std::istream& in_;
    std::string name_;
    std::string line_;
    bool tooLong_ = false;
    std::int64_t lineNo_ = 0;
    std::string error_;
};

// The file's samples opened for reading: a regular file only (a directory or a device is no
// record); false with the reason in error.
bool OpenSampleFile(const std::string& path, std::ifstream& in, std::string& error);

}  // namespace orv
