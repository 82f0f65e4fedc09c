#pragma once
// Texts the user reads are written in Chinese, the language the dialogs were drawn for.
// ORV_TEXT("orv", text) marks one for the catalogue of translations (lupdate reads it as
// QT_TRANSLATE_NOOP; "orv" is the one context), and Tr() looks it up where it is shown, without
// tying plain code to Qt.

#include <span>
#include <string>
#include <string_view>

#define ORV_TEXT(context, text) text

namespace orv {

enum class Language { Chinese, English };

// The language the user's environment asks for, in the order gettext reads it: LANGUAGE (a
// colon list; ignored when the locale is C or POSIX), then the first set of LC_ALL, LC_MESSAGES
// and LANG. C, POSIX, nothing and zh* give Chinese, the texts' own language; any other locale
// gets English, the only translation. `env` returns nullptr for an unset variable.
using EnvLookup = const char* (*)(const char* name);
Language ChooseLanguage(EnvLookup env);

// The same choice from Windows' view of the user: `preferred` are the user's UI languages in
// order ("zh-CN", "en-US"; GetUserPreferredUILanguages), whose first zh or en entry wins, any
// other list meaning English; an empty list falls back to the UI language's id
// (GetUserDefaultUILanguage), Chinese for a Chinese one (primary language 0x04).
Language ChooseUiLanguage(std::span<const std::string> preferred, unsigned uiLanguageId);

// Where translations come from; the Qt programs fill it from a compiled catalogue.
class ITextCatalogue {
  public:
    virtual ~ITextCatalogue() = default;
    // The translation of `source`, or nullptr when the catalogue has none. Stays valid as long
    // as the catalogue.
    virtual const std::string* Find(std::string_view source) const = 0;
};

// Installed once at start-up, before any thread reads texts; nullptr restores the source texts.
void UseTextCatalogue(const ITextCatalogue* catalogue);

// Whether a catalogue is installed: the texts are shown translated.
bool TextsTranslated();

// The text in the chosen language: its translation, or `source` itself.
const char* Tr(const char* source);
std::string_view Tr(std::string_view source);

}  // namespace orv
