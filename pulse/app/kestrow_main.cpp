// kestrow: the pulse sensor demo. One dialog; the program ends with it.
#include <QApplication>

#include "platform/trace.h"
#include "pulse/app/control_ids.h"
#include "pulse/app/kestrow_dlg.h"
#include "pulse/link/serial_comm_port.h"
#include "wave/qt_prompts.h"
#include "wave/qt_trace.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(orv::kAppName);
    orv::InstallQtTraceSink();
    orv::CSerialCommPort port;
    orv::CQtPrompts prompts(orv::MessageCaption());
    orv::CKestrowDlg dlg(port, prompts, orv::KestrowPaths::BesideProgram());
    dlg.exec();
    orv::SetTraceSink(nullptr);
    return 0;
}
