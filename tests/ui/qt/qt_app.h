#pragma once
// One QApplication for a GUI test program, on the offscreen platform unless told otherwise.
// It is never destroyed: at exit Qt's own globals may already be gone.
#include <QApplication>

namespace orv {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "wave_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace orv
