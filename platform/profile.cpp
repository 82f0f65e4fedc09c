/*
 * Reads and updates single entries of a settings file that is loaded afresh on every call, so no
 * state is kept between calls. Load splits the text into lines, FindValue walks them to the first
 * matching key, and ScanProfileInt turns a value into a number. The two integer parsers judge that
 * scan differently: one takes whatever digits it finds, the other refuses all but a whole number
 * that fits. Writing edits the same list of lines and hands the joined text to
 * ReplaceFileContents.
 */
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/file_io.h"

namespace orv {
namespace {

// The result views the caller's text, so that text must outlive it; blank or empty input gives an
// empty view.
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "[name]" → name; anything else → nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Text after the first closing bracket is ignored, so "[ Port ] x" names "Port".
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// "key=value" → key; comments and other lines → nullopt.
std::optional<std::string_view> KeyName(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    // The first '=' splits the line: "a=b=c" has the key "a" and, in FindValue, the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

// The lines are held without their endings; eol is the one ending that all of them get on writing.
struct IniText {
    std::vector<std::string> lines;
    std::string eol = "\n";
};

// A settings file this program writes holds a few hundred bytes. Reads look at no more than this,
// so a huge file (a log saved over it) cannot hold up a program's start, however many settings it
// reads: what lies beyond counts as absent. A write keeps every line, however many.
constexpr std::size_t kReadLimit = 64 * 1024;

// The file's lines; up to `limit` bytes, cut back to the last whole line, when limit is set.
bool Load(const std::string& path, IniText& out, std::optional<std::size_t> limit = std::nullopt) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) return false;
    std::string all;
    if (limit) {
        all.resize(*limit);
        in.read(all.data(), static_cast<std::streamsize>(all.size()));
        all.resize(static_cast<std::size_t>(in.gcount()));
        // A full buffer may end in the middle of a line, and "baud=9600" cut to "baud=96" would
        // read as a valid but wrong value.
        if (all.size() == *limit)
            all.resize(all.rfind('\n') == std::string::npos ? 0 : all.rfind('\n') + 1);
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        all = ss.str();
    }
    // One CRLF anywhere selects CRLF for the whole file, so mixed endings come out uniform when it
    // is written.
    if (all.find("\r\n") != std::string::npos) out.eol = "\r\n";
    size_t start = 0;
    while (start < all.size()) {
        auto nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        std::string line = all.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(std::move(line));
        start = nl + 1;
    }
    return true;
}

// Each header sets inSection anew, so a later section of the same name is searched too; the first
// match in file order wins. An empty value comes back as empty text, distinct from a missing key.
std::optional<std::string> FindValue(const IniText& ini, std::string_view section,
                                     std::string_view key) {
    bool inSection = false;
    for (const auto& line : ini.lines) {
        if (auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto k = KeyName(line); k && SameName(*k, key)) {
            return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
        }
    }
    return std::nullopt;
}

// The sign, base and digits of a profile integer, and where they end in the text.
struct ProfileNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;  // saturates just above the 32-bit range
    std::uint32_t wrapped = 0;    // the platform's 32-bit conversion
    size_t digits = 0;
    size_t end = 0;
};

// Both results are built in one pass: wrapped overflows modulo 2^32, while magnitude keeps a
// number that is too large recognisable. For "-0x10 z" the sign is taken, the base becomes 16, the
// digits 1 and 0 give magnitude 16 and a wrapped value that reads as -16 when signed, and end is
// 5, the blank before z.
ProfileNumber ScanProfileInt(std::string_view text) {
    ProfileNumber n;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        const char p = text[i + 1];
        if (p == 'x' || p == 'X') base = 16;
        if (p == 'o' || p == 'O') base = 8;
        if (p == 'b' || p == 'B') base = 2;
        if (base != 10) i += 2;
    }
    // 2^33 lies above every 32-bit value, and 16 times it plus 15 still fits 64 bits, so the
    // product cannot overflow however many digits follow.
    constexpr std::uint64_t kBeyond = std::uint64_t{1} << 33;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 99;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        if (digit >= base) break;
        n.wrapped = n.wrapped * base + digit;
        n.magnitude = std::min(n.magnitude * base + digit, kBeyond);
        ++n.digits;
    }
    if (n.negative) n.wrapped = 0u - n.wrapped;
    n.end = i;
    return n;
}

}  // namespace

// A number that is too large wraps: "4294967295" gives -1 here, where ParseWholeProfileInt gives
// nothing.
int ParseProfileInt(std::string_view text) {
    return static_cast<int>(ScanProfileInt(text).wrapped);
}

std::optional<int> ParseWholeProfileInt(std::string_view text) {
    const ProfileNumber n = ScanProfileInt(text);
    if (n.digits == 0 || !Trim(text.substr(n.end)).empty()) return std::nullopt;
    const std::int64_t value = n.negative ? -static_cast<std::int64_t>(n.magnitude)
                                          : static_cast<std::int64_t>(n.magnitude);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& path) {
    IniText ini;
    if (!Load(path, ini, kReadLimit)) return defaultValue;
    const auto value = FindValue(ini, section, key);
    if (!value || value->empty()) return defaultValue;
    return ParseProfileInt(*value);
}

int GetProfileIntInRange(std::string_view section, std::string_view key, int defaultValue, int lo,
                         int hi, const std::string& path) {
    IniText ini;
    if (!Load(path, ini, kReadLimit)) return defaultValue;
    const auto text = FindValue(ini, section, key);
    const std::optional<int> value = text ? ParseWholeProfileInt(*text) : std::nullopt;
    // The default is returned as given, without a check against lo..hi.
    return value && *value >= lo && *value <= hi ? *value : defaultValue;
}

Status WritePrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::string& path) {
    // No settings folder: never a stray ".tmp" in the current folder.
    if (path.empty()) return Status::BadArgument("no settings folder");
    IniText ini;
    Load(path, ini);
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::optional<size_t> sectionAt;  // index of the matching section header
    size_t insertAt = ini.lines.size();
    bool done = false;
    for (size_t i = 0; i < ini.lines.size() && !done; ++i) {
        const auto& line = ini.lines[i];
        if (auto name = SectionName(line)) {
            // The next header, whatever its name, ends the search: a new key then goes into the
            // first matching section, which FindValue also reaches first.
            if (sectionAt) break;
            if (SameName(*name, section)) sectionAt = i, insertAt = i + 1;
            continue;
        }
        if (!sectionAt) continue;
        if (auto k = KeyName(line); k && SameName(*k, key)) {
            ini.lines[i] = entry;
            done = true;
        } else if (!Trim(line).empty()) {
            // Remembers the place after the last non-blank line, so blank lines before the next
            // header stay there: with the lines "[A]", "x=1", "" and "[B]", a new entry for A goes
            // in at index 2.
            insertAt = i + 1;
        }
    }
    if (!done && sectionAt) {
        ini.lines.insert(ini.lines.begin() + static_cast<long>(insertAt), entry);
    } else if (!done) {
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(entry);
    }

    std::string text;
    for (const auto& line : ini.lines) text += line + ini.eol;
    return ReplaceFileContents(path, text);
}

}  // namespace orv
