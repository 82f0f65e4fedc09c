/*
 * Each call goes either to the live writer or, while a spool is open, to tagged binary entries
 * appended in call order. Close then rewinds the spool and replays the entries through a temporary
 * CEdfWriter, so errors from creating or writing the EDF+ file surface only there. Open must come
 * first, and it stores the header that both the spooling and the replay use to size a record.
 */
#include "edf/edf_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace orv {
namespace {

// Spool entries: a tag byte, then a record's samples as 32-bit integers (the signals in order),
// or an annotation's onset (64 bits), text length (32 bits) and text.
constexpr char kRecordTag = 'R';
constexpr char kAnnotationTag = 'A';

// Values go out as raw bytes in the machine's own layout, which is enough because Get reads them
// back through the same stream.
template <class T>
bool Put(std::FILE* f, const T& v) {
    return std::fwrite(&v, sizeof v, 1, f) == 1;
}

template <class T>
bool Get(std::FILE* f, T& v) {
    return std::fread(&v, sizeof v, 1, f) == 1;
}

}  // namespace

Status CEdfFile::Open(const std::string& path, const EdfHeader& header, bool live) {
    Close();
    if (live) return live_.Open(path, header);
    path_ = path;
    header_ = header;
    recordInts_ = 0;
    // Signals of 200 and 50 samples give 250, so a record takes 1 + 250 * 4 = 1001 bytes in the
    // spool.
    for (const EdfSignal& s : header.signals)
        recordInts_ += static_cast<size_t>(std::max(0, s.samplesPerRecord));
    // "w+b" empties a leftover spool and lets the same handle read back what it wrote.
    spool_ = std::fopen(SpoolPath(path).c_str(), "w+b");
    if (spool_ == nullptr) return Status::FromErrno("EDF+ spool " + SpoolPath(path), errno);
    return Status::Ok();
}

Status CEdfFile::SpoolFailed(const char* what) {
    // Saved first, since fclose and remove may overwrite errno. With spool_ null afterwards,
    // IsOpen is false and a later Close writes no EDF+ file.
    const int error = errno;
    std::fclose(spool_);
    spool_ = nullptr;
    std::remove(SpoolPath(path_).c_str());
    return Status::FromErrno(std::string(what) + " " + SpoolPath(path_), error);
}

Status CEdfFile::WriteRecord(const std::vector<const int*>& signals) {
    // With nothing open the call also lands here, so live_ decides the answer.
    if (live_.IsOpen() || spool_ == nullptr) return live_.WriteRecord(signals);
    if (signals.size() != header_.signals.size())
        return Status::BadArgument("wrong signal count for " + path_);
    if (!Put(spool_, kRecordTag)) return SpoolFailed("write");
    for (size_t i = 0; i < signals.size(); ++i) {
        const auto n = static_cast<size_t>(header_.signals[i].samplesPerRecord);
        for (size_t k = 0; k < n; ++k)
            if (!Put(spool_, static_cast<std::int32_t>(signals[i][k]))) return SpoolFailed("write");
    }
    return Status::Ok();
}

Status CEdfFile::Annotate(long long onsetMicroseconds, const std::string& text) {
    if (live_.IsOpen() || spool_ == nullptr) return live_.Annotate(onsetMicroseconds, text);
    if (!Put(spool_, kAnnotationTag) ||
        !Put(spool_, static_cast<std::int64_t>(onsetMicroseconds)) ||
        !Put(spool_, static_cast<std::uint32_t>(text.size())) ||
        std::fwrite(text.data(), 1, text.size(), spool_) != text.size())
        return SpoolFailed("write");
    return Status::Ok();
}

Status CEdfFile::WriteFromSpool() {
    // C requires a flush or a seek between writing and reading on one stream.
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0)
        return Status::FromErrno("read " + SpoolPath(path_), errno);
    CEdfWriter edf;
    if (Status st = edf.Open(path_, header_); !st) return st;
    std::vector<std::int32_t> record(recordInts_);
    std::vector<int> values(recordInts_);
    std::vector<const int*> signals(header_.signals.size());
    for (char tag = 0; Get(spool_, tag);) {
        Status st;
        if (tag == kRecordTag) {
            if (std::fread(record.data(), sizeof record[0], record.size(), spool_) != record.size())
                break;
            // Signals of 200 and 50 samples start at values[0] and values[200].
            size_t at = 0;
            for (size_t i = 0; i < signals.size(); ++i) {
                signals[i] = values.data() + at;
                at += static_cast<size_t>(header_.signals[i].samplesPerRecord);
            }
            std::copy(record.begin(), record.end(), values.begin());
            st = edf.WriteRecord(signals);
        } else {
            std::int64_t onset = 0;
            std::uint32_t length = 0;
            if (tag != kAnnotationTag || !Get(spool_, onset) || !Get(spool_, length)) break;
            std::string text(length, '\0');
            if (std::fread(text.data(), 1, length, spool_) != length) break;
            st = edf.Annotate(onset, text);
        }
        // On this early return edf's destructor closes its handle.
        if (!st) return st;
    }
    // A failed read and the end of the spool both leave the loop; ferror tells them apart.
    if (std::ferror(spool_)) return Status::FromErrno("read " + SpoolPath(path_), errno);
    return edf.Close();
}

Status CEdfFile::Close() {
    if (spool_ == nullptr) return live_.Close();
    // The spool is removed whatever this returns, so st alone reports a failure.
    Status st = WriteFromSpool();
    std::fclose(spool_);
    spool_ = nullptr;
    std::remove(SpoolPath(path_).c_str());
    return st;
}

}  // namespace orv
