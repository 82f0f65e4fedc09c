#pragma once
// Windows only: the dialogs' language from the user's UI language, as the Linux programs take it
// from the locale, and the English catalogue the build writes beside the programs.
#include <string>

namespace orv {

// The catalogue's file name, in the program's own folder (installed and unpacked alike).
inline constexpr const char* kEnglishCatalogueFile = "orv_en.txt";

// Chooses the language from the user's UI languages and, for English, loads the catalogue from
// beside the program and installs it for Tr(). Call first thing in main(), before any thread
// reads texts. False only when English was chosen and the catalogue could not be read (the
// texts stay Chinese); the reason is then in `error` when given.
bool UseLanguageOfUser(std::string* error = nullptr);

}  // namespace orv
