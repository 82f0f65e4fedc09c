/*
 * Turns frames and sample values into text lines and hands them to writer_, which holds the file
 * and the error state. Each write formats into the shared line_ first, so two writes must not
 * overlap.
 */
#include "zintra/log_file.h"

#include <charconv>
#include <cstdio>

namespace orv {

CLogFile::CLogFile(std::size_t bufferBytes) : writer_(bufferBytes, "frames") {}

std::string CLogFile::SuggestedName(int kind, const LocalTime& t) {
    char name[96];
    // Zero padding keeps the fields at fixed width: millisecond 7 becomes "_007".
    std::snprintf(name, sizeof name, "%s_%4d%02d%02d%02d%02d%02d_%03d.txt", Prefix(kind), t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    return name;
}

std::optional<std::string> CLogFile::AskPath(int kind, IPrompts& prompt) {
    return prompt.AskSavePath(
        {kLogPromptTitle, SuggestedName(kind, GetLocalTime()), kLogPromptFilter, true});
}

bool CLogFile::Toggle(int kind, IPrompts& prompt) {
    if (IsOpen()) {
        Close();
        return false;
    }
    const std::optional<std::string> path = AskPath(kind, prompt);
    // Without a path nothing is opened, and the result is false just as for a failed open.
    return path && Open(*path);
}

bool CLogFile::Open(const std::string& path) { return writer_.Open(path).ok(); }

void CLogFile::Attach(COutFile file, std::string path) {
    writer_.Attach(std::move(file), std::move(path));
}

void CLogFile::Close() { writer_.Close(); }

void CLogFile::FormatFrameLine(const std::uint8_t* bytes, int count, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(' ');
        // The high half of the byte comes first: 0xC5 gives kHex[12] and kHex[5], "C5".
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    out.append("\r\n");
}

void CLogFile::FormatSampleLine(const std::uint32_t* values, int count, std::string& out) {
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(',');
        // A 32-bit value has at most 10 digits (4294967295), so the conversion cannot run out of
        // room.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, values[i]).ptr;
        out.append(digits, end);
    }
    out.append("\r\n");
}

bool CLogFile::WriteFrame(const std::uint8_t* bytes, int count) {
    // A closed log is no failure, so callers may write without asking first.
    if (!IsOpen()) return true;
    FormatFrameLine(bytes, count, line_);
    return writer_.Write(line_);
}

bool CLogFile::WriteSamples(const std::uint32_t* values, int count) {
    if (!IsOpen()) return true;
    FormatSampleLine(values, count, line_);
    return writer_.Write(line_);
}

}  // namespace orv
