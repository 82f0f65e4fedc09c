/*
 * Reads a text file of recorded samples, one whole number per line, and reports the first line
 * that breaks this form. OpenSampleFile lets only regular files through; CSampleReader::Next then
 * fetches one line at a time with ReadLine, parses it and returns a sample, the end or an error.
 * An error is kept in the reader, so later calls return it again instead of reading on. Text from
 * the file or path is quoted before it enters a message, so control bytes do not reach the
 * terminal.
 */
#include "tools/kestrow_offline/sample_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/file_io.h"

namespace orv {
namespace {

// The carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// Printable ASCII stays as it is, and other bytes become hex: an escape byte turns into \x1b.
// maxBytes limits the input bytes, not the longer output, and a cut is shown by dots after the
// closing quote.
std::string QuoteForTerminal(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '"';
    if (text.size() > maxBytes) out += "...";
    return out;
}

// At the end of the file the result tells whether any byte was read, so a last line without a
// newline still counts: "12\n34" gives two lines.
bool CSampleReader::ReadLine() {
    line_.clear();
    tooLong_ = false;
    std::streambuf* buf = in_.rdbuf();
    for (bool any = false;; any = true) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) return any;
        // Tested before the length, so a line of exactly kKeep bytes is still accepted.
        if (c == '\n') return true;
        // A line this long is no sample: the rest of it is never read.
        if (line_.size() == kKeep) {
            tooLong_ = true;
            return true;
        }
        line_ += static_cast<char>(c);
    }
}

// A non-empty error_ is also what makes each later Next return Error.
CSampleReader::Result CSampleReader::Fail(const std::string& why) {
    error_ = name_ + ":" + std::to_string(lineNo_) + ": " + why;
    return Result::Error;
}

CSampleReader::Result CSampleReader::Next(int& sample) {
    if (!error_.empty()) return Result::Error;
    while (ReadLine()) {
        ++lineNo_;
        if (tooLong_)
            return Fail("not a sample: " + QuoteForTerminal(line_) + " (a line longer than " +
                        std::to_string(kKeep) + " bytes)");
        std::size_t i = 0;
        while (i < line_.size() && IsBlank(line_[i])) ++i;
        // Blank lines are skipped but already counted, so messages give the true line number.
        if (i == line_.size()) continue;
        const std::size_t start = i;
        const bool negative = line_[i] == '-';
        if (line_[i] == '+' || negative) ++i;
        long value = 0;
        const std::size_t digits = i;
        // The value is capped at one above the largest sample and stays there, so a long row of
        // digits cannot overflow and is still refused below.
        for (; i < line_.size() && line_[i] >= '0' && line_[i] <= '9'; ++i)
            value = std::min<long>(value * 10 + (line_[i] - '0'), kMaxRecordedSample + 1L);
        std::size_t end = i;
        while (end < line_.size() && IsBlank(line_[end])) ++end;
        // Refuses a line without digits, such as "-", and one with more after the number, such as
        // "12 x".
        if (i == digits || end != line_.size())
            return Fail("not a sample: " + QuoteForTerminal(line_.substr(start)) +
                        " (a line holds one whole number)");
        // "-0" passes as 0; other negative numbers are refused.
        if (value > kMaxRecordedSample || (negative && value != 0))
            return Fail("not a sample: " + QuoteForTerminal(line_.substr(start, i - start)) +
                        " (samples are 0 to " + std::to_string(kMaxRecordedSample) + ")");
        sample = static_cast<int>(value);
        return Result::Sample;
    }
    return Result::End;
}

bool OpenSampleFile(const std::string& path, std::ifstream& in, std::string& error) {
    std::error_code ec;
    // The type is checked before opening, since opening a directory or a pipe may succeed or
    // block.
    const std::filesystem::file_status st = std::filesystem::status(FsPath(path), ec);
    if (ec) {
        error = "cannot read " + QuoteForTerminal(path, 200) + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = QuoteForTerminal(path, 200) +
                (std::filesystem::is_directory(st) ? " is a directory" : " is not a regular file") +
                ", not a record file";
        return false;
    }
    in.open(FsPath(path), std::ios::binary);
    if (!in) {
        error = "cannot read " + QuoteForTerminal(path, 200);
        return false;
    }
    return true;
}

}  // namespace orv
