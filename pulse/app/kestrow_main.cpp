// kestrow: the pulse sensor demo. One dialog; the program ends with it.
#include <QApplication>
#include <QLoggingCategory>

#include "platform/trace.h"
#include "pulse/app/control_ids.h"
#include "pulse/app/kestrow_dlg.h"
#include "pulse/app/qt_prompts.h"
#include "pulse/link/serial_comm_port.h"

// Debugger output: off unless QT_LOGGING_RULES turns "orv.kestrow.trace.debug" on.
Q_LOGGING_CATEGORY(lcTrace, "orv.kestrow.trace", QtWarningMsg)

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(orv::kAppName);
    orv::SetTraceSink([](std::string_view text) {
        qCDebug(lcTrace).noquote() << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    });
    orv::CSerialCommPort port;
    orv::CQtPrompts prompts(orv::kAppName);
    orv::CKestrowDlg dlg(port, prompts, orv::KestrowPaths::BesideProgram());
    dlg.exec();
    orv::SetTraceSink(nullptr);
    return 0;
}
