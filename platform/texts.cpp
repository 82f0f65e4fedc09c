/*
 * Chooses between Chinese and English and translates texts through one catalogue pointer shared by
 * the whole process. The two choosing functions only return a language; installing a matching
 * catalogue with UseTextCatalogue is a separate step for the caller. Until then, and for a text
 * the catalogue lacks, Tr hands back its argument.
 */
#include "platform/texts.h"

#include <cstring>

namespace orv {
namespace {

// Not owned: the catalogue must outlive its use here and the pointers and views Tr has returned
// from it.
const ITextCatalogue* g_catalogue = nullptr;

// en_US.UTF-8 -> "en"; C.UTF-8 -> "C".
std::string_view LanguagePart(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool IsSourceLocale(std::string_view language) {
    return language.empty() || language == "C" || language == "POSIX" || language == "zh";
}

}  // namespace

Language ChooseLanguage(EnvLookup env) {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        // A variable set to an empty string counts as unset, so an empty LC_ALL lets LANG decide.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    const std::string_view localeLanguage = LanguagePart(locale);
    if (localeLanguage.empty() || localeLanguage == "C" || localeLanguage == "POSIX")
        return Language::Chinese;
    if (const char* list = env("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        // Entries other than zh and en are passed over: "fr:zh_CN" gives Chinese, while "fr:de"
        // settles nothing and leaves the choice to the locale.
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view language = LanguagePart(rest.substr(0, colon));
            if (language == "zh") return Language::Chinese;
            if (language == "en") return Language::English;
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    return IsSourceLocale(localeLanguage) ? Language::Chinese : Language::English;
}

Language ChooseUiLanguage(std::span<const std::string> preferred, unsigned uiLanguageId) {
    constexpr unsigned kPrimaryChinese = 0x04;
    for (const std::string& name : preferred) {
        const std::string_view language =
            std::string_view(name).substr(0, name.find_first_of("-_"));
        if (language == "zh") return Language::Chinese;
        if (language == "en") return Language::English;
    }
    if (!preferred.empty()) return Language::English;
    // The low ten bits of a Windows language id are the primary language: 0x0804 & 0x3FF is 0x04,
    // so Chinese, and 0x0409 gives 0x09, so English.
    return (uiLanguageId & 0x3FFu) == kPrimaryChinese ? Language::Chinese : Language::English;
}

void UseTextCatalogue(const ITextCatalogue* catalogue) { g_catalogue = catalogue; }

bool TextsTranslated() { return g_catalogue != nullptr; }

const char* Tr(const char* source) {
    if (!g_catalogue || !source) return source;
    const std::string* found = g_catalogue->Find(source);
    return found ? found->c_str() : source;
}

std::string_view Tr(std::string_view source) {
    if (!g_catalogue) return source;
    const std::string* found = g_catalogue->Find(source);
    return found ? std::string_view(*found) : source;
}

}  // namespace orv
