/*
 * Chooses the program's texts from the user's Windows languages. Any choice but English needs no
 * catalogue and succeeds at once; English loads a catalogue file from the program's folder. A
 * failure returns false with the reason in error, and no catalogue is then in use.
 */
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/file_io.h"
#include "platform/program_path.h"
#include "platform/text_catalogue.h"
#include "platform/win32_api.h"
#include "platform/win32_language.h"
#include "platform/win32_text.h"

namespace orv {
namespace {

// The user's UI languages by name, most preferred first; empty when the system gives none.
std::vector<std::string> PreferredUiLanguages() {
    ULONG count = 0, chars = 0;
    // The first call, without a buffer, only asks for the length in characters.
    if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &chars) || chars == 0)
        return {};
    std::wstring buffer(chars, L'\0');
    if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &chars)) return {};
    // A list of NUL-ended names, ended by an empty one.
    std::vector<std::string> names;
    // For "de-DE", NUL, "en-US", NUL, NUL the names start at 0 and 6; at 12 the empty name ends
    // the loop.
    for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
        const std::size_t end = buffer.find(L'\0', at);
        names.push_back(Narrow(std::wstring_view(buffer).substr(at, end - at)));
        at = end + 1;
    }
    return names;
}

}  // namespace

bool UseLanguageOfUser(std::string* error) {
    // Unset before the static catalogue below is assigned anew, so a repeated call never replaces
    // one in use.
    UseTextCatalogue(nullptr);
    if (ChooseUiLanguage(PreferredUiLanguages(), ::GetUserDefaultUILanguage()) != Language::English)
        return true;
    const std::string path = ProgramDir() + "\\" + kEnglishCatalogueFile;
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in.is_open()) {
        if (error) *error = path + ": cannot be opened";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // Static, so that the address given to UseTextCatalogue outlives this call.
    static std::optional<CTextCatalogue> catalogue;
    catalogue = CTextCatalogue::Parse(text, &why);
    if (!catalogue) {
        if (error) *error = path + ": " + why;
        return false;
    }
    UseTextCatalogue(&*catalogue);
    return true;
}

}  // namespace orv
