#include "ui/qt/qt_quiet.h"

#include <QString>
#include <QtGlobal>
#include <clocale>
#include <string>

namespace orv {
namespace {

QtMessageHandler previousHandler = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

void ChooseUtf8UnderThePlainLocale() {
    // Only a query: the process stays in the C locale until Qt applies the environment.
    const char* chosen = std::setlocale(LC_CTYPE, "");
    const std::string ctype = chosen ? chosen : "";
    const bool haveUtf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    std::setlocale(LC_CTYPE, "C");
    if ((ctype != "C" && ctype != "POSIX") || !haveUtf8) return;
    // LC_ALL outranks LC_CTYPE; C.UTF-8 differs from C in the character type alone.
    qputenv(qEnvironmentVariableIsEmpty("LC_ALL") ? "LC_CTYPE" : "LC_ALL", "C.UTF-8");
}

}  // namespace

void QuietUncausedQtWarnings() {
    ChooseUtf8UnderThePlainLocale();
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    previousHandler = qInstallMessageHandler(Filter);
}

}  // namespace orv
