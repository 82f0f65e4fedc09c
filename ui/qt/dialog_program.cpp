#include "ui/qt/dialog_program.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/texts.h"
#include "ui/qt/paint_transfer.h"
#include "ui/qt/qt_quiet.h"
#include "ui/qt/qt_texts.h"

namespace orv {
namespace {

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::optional<int> PrepareDialogProgram(const char* program, const char* headless) {
    QuietUncausedQtWarnings();
    SendPaintsOverTheXConnection();
    UseLanguageOfEnvironment();
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A platform named by the user (offscreen, vnc, wayland) is theirs to choose; otherwise Qt
    // needs an X or Wayland display.
    if (!Env("QT_QPA_PLATFORM") && !Env("DISPLAY") && !Env("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "%s: no display to show the dialog on (DISPLAY is not set).\n"
                     "Run it in a desktop session, over ssh -X, or try %s, which works the "
                     "same dialog without a display and prints what it showed.\n",
                     program, headless);
        return 1;
    }
    return std::nullopt;
}

bool UseQtCatalogueOfLanguage() {
    static QTranslator qtTexts;
    QCoreApplication::removeTranslator(&qtTexts);
    // Qt's own texts are English as written; Chinese comes from Qt's catalogue.
    if (ChooseLanguage([](const char* name) -> const char* { return std::getenv(name); }) !=
        Language::Chinese)
        return true;
    if (!qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtTexts);
}

}  // namespace orv
