#pragma once
// The English catalogue in a form plain code reads: the Windows programs have no Qt to read the
// compiled .qm. One UTF-8 text file, written at build time from the .ts:
//
//   orv-texts 1
//   <source><TAB><translation>
//   ...
//
// one line per text, in both fields a backslash, tab, line feed and carriage return written as
// \\ \t \n \r. Any other form makes the whole file invalid, so a damaged catalogue leaves the
// texts as written rather than showing some of them wrong. Any thread once loaded.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/texts.h"

namespace orv {

using TextPair = std::pair<std::string, std::string>;  // source text, its translation

// The file's text for these pairs; a source that comes twice keeps its first translation.
std::string WriteTextCatalogue(const std::vector<TextPair>& texts);

class CTextCatalogue : public ITextCatalogue {
  public:
    // The catalogue in `file`, or nothing (with the reason and line in `error`) when the file
    // is not one: a wrong first line, a line without exactly one tab, an unknown escape, an
    // empty source or translation, a source given twice.
    static std::optional<CTextCatalogue> Parse(std::string_view file, std::string* error = nullptr);

    const std::string* Find(std::string_view source) const override;
    std::size_t Size() const { return texts_.size(); }

  private:
    // Node-based, so the strings handed out stay where they are.
    std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orv
