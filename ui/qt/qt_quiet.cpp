#include "ui/qt/qt_quiet.h"

#include <QString>
#include <QtGlobal>

namespace orv {
namespace {

QtMessageHandler previousHandler = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void QuietUncausedQtWarnings() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    previousHandler = qInstallMessageHandler(Filter);
}

}  // namespace orv
