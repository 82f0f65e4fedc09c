#pragma once
// The compiled English catalogue (orv_en.qm) behind Tr(), for the dialogs and the tools alike.

#include <QString>

namespace orv {

// Chooses the language from the environment and, for English, loads orv_en.qm from beside the
// program (the build tree) or from the data folder at its path from the installed program, and
// installs it for Tr(); for Chinese, Tr() shows the texts as written. Returns false only when
// English was asked for and no catalogue was found (the texts stay Chinese).
bool UseLanguageOfEnvironment();
// The same with the program's folder given.
bool UseLanguageOfEnvironment(const QString& programDir);

}  // namespace orv
