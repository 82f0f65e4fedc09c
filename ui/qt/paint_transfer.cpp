#include "ui/qt/paint_transfer.h"

#include <QByteArray>
#include <QtGlobal>

namespace orv {

void SendPaintsOverTheXConnection() {
    // Qt's X platform reads this once, when the application connects to the server.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArray("1"));
}

}  // namespace orv
