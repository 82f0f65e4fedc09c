// kestrow: the pulse sensor demo. One dialog; the program ends with it.
#include <QApplication>

#include "kestrow/control_ids.h"
#include "kestrow/qt/kestrow_dlg.h"
#include "platform/command_line.h"
#include "platform/trace.h"
#include "pulse/link/serial_comm_port.h"
#include "ui/qt/dialog_program.h"
#include "ui/qt/qt_prompts.h"
#include "ui/qt/qt_trace.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestrow [OPTION]\n"
    "Shows the live wave, pulse rate and amplitude of a wired pulse sensor on a serial port\n"
    "(COM1..COM16), adjusts its gain and records its samples.\n"
    "Settings: ~/.config/orv/kestrow.ini; debug file: ~/.local/state/orv/KestrowDlg.txt\n"
    "(beside the program when it runs from the build tree).\n"
    "\n"
    "Options:\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
    // A status from either check ends the program before QApplication is built.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow", kUsage)) return *status;
    if (const auto status = orv::PrepareDialogProgram("kestrow", "kestrow-headless"))
        return *status;
    QApplication app(argc, argv);
    orv::UseQtCatalogueOfLanguage();
    QApplication::setApplicationName(orv::kAppName);
    QGuiApplication::setDesktopFileName("org.orv.kestrow");
    orv::InstallQtTraceSink();
    // Port and prompts must outlive the dialog, so they are declared first: locals die in reverse
    // order, and ~CKestrowDlg still calls core_.OnDestroy.
    orv::CSerialCommPort port;
    orv::CQtPrompts prompts(orv::MessageCaption());
    orv::CKestrowDlg dlg(port, prompts, orv::KestrowPaths::ForRunningProgram());
    // Blocks until the dialog ends; its result is dropped, so the exit status is 0 however it
    // closes.
    dlg.exec();
    // The sink is removed while app still exists; dlg, prompts and port are destroyed only after
    // this.
    orv::SetTraceSink(nullptr);
    return 0;
}
