/*
 * Writes source and translation pairs as a line-based catalogue text and reads such a text back
 * into a map for lookups. The writer escapes both fields, so a raw tab or line feed only ever
 * separates; Parse relies on this by splitting lines and fields first and unescaping afterwards.
 * Parse fills a local catalogue and returns it only once each line has passed, so a caller gets a
 * whole catalogue or none.
 */
#include "platform/text_catalogue.h"

#include <set>

namespace orv {
namespace {

// Parse compares the first line with this exactly, so changing it makes catalogues already written
// unreadable.
constexpr std::string_view kHeader = "orv-texts 1";

void Escape(std::string_view text, std::string& out) {
    for (char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
}

std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the end of the field escapes nothing; testing here also keeps field[i]
        // below from reading past the end.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// The next line of `rest` without its LF (a CR before it belongs to the line's text only when
// escaped, so a file that passed through a CR LF conversion still reads).
std::string_view NextLine(std::string_view& rest) {
    // Without a line feed, end is npos: the line takes all that is left and rest becomes empty, so
    // a last line without a line end still reads.
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::string WriteTextCatalogue(const std::vector<TextPair>& texts) {
    std::string out(kHeader);
    out += '\n';
    std::set<std::string_view> written;
    for (const auto& [source, translation] : texts) {
        // The set holds views into texts, which outlives it. Skipping repeats matters because
        // Parse rejects a file that gives a source twice.
        if (!written.insert(source).second) continue;
        Escape(source, out);
        out += '\t';
        Escape(translation, out);
        out += '\n';
    }
    return out;
}

std::optional<CTextCatalogue> CTextCatalogue::Parse(std::string_view file, std::string* error) {
    const auto fail = [error](int line, const char* why) -> std::optional<CTextCatalogue> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    std::string_view rest = file;
    if (NextLine(rest) != kHeader) return fail(1, "not an orv-texts 1 catalogue");
    CTextCatalogue catalogue;
    for (int number = 2; !rest.empty(); ++number) {
        const std::string_view line = NextLine(rest);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
            return fail(number, "not one tab between the text and its translation");
        auto source = Unescape(line.substr(0, tab));
        auto translation = Unescape(line.substr(tab + 1));
        if (!source || !translation) return fail(number, "an unknown escape");
        if (source->empty() || translation->empty()) return fail(number, "an empty text");
        if (!catalogue.texts_.emplace(std::move(*source), std::move(*translation)).second)
            return fail(number, "a text given twice");
    }
    return catalogue;
}

// The map's std::less<> compares keys with a string_view directly, so a lookup builds no temporary
// string.
const std::string* CTextCatalogue::Find(std::string_view source) const {
    const auto it = texts_.find(source);
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace orv
