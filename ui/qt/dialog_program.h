#pragma once
// What every Qt dialog program does around its QApplication, so kestrow and zintra start alike.
#include <optional>

namespace orv {

// Before the QApplication: Qt kept quiet about what the user did not cause, paints sent over
// the X connection, the language of the environment and the programs' own catalogue, a
// pipe whose reader left failing a write instead of ending the program, and, where there is no
// display to open a window on, a word to the user (Qt would abort) naming the headless driver
// that works the same dialog without one. Returns the exit status when the program must not go
// on.
std::optional<int> PrepareDialogProgram(const char* program, const char* headless);

// With the QApplication made: Qt's own texts (file dialogs, message box buttons) in the language
// the programs' texts are shown in. Returns false when Qt's catalogue for it is not installed.
bool UseQtCatalogueOfLanguage();

}  // namespace orv
