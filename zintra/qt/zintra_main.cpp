// zintra: the wireless sensor demo. One dialog; the program ends when it closes.
#include <QApplication>

#include "platform/command_line.h"
#include "platform/program_path.h"
#include "ui/qt/dialog_program.h"
#include "ui/qt/qt_prompts.h"
#include "ui/qt/qt_trace.h"
#include "zintra/qt/zintra_dlg.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "Usage: zintra [OPTION]\n"
    "Listens to a USB receiver relaying frames from many wireless sensors on a serial port:\n"
    "a strip of sensor icons, the chosen sensor's wave and figures, data and protocol logs.\n"
    "Settings: ~/.config/orv/zintra.ini (beside the program\n"
    "when it runs from the build tree).\n"
    "\n"
    "Options:\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
    // This step and the next may each end the program with their own exit status, so both come
    // before the QApplication is built.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "zintra", kUsage)) return *status;
    if (const auto status = orv::PrepareDialogProgram("zintra", "zintra-headless")) return *status;
    QApplication app(argc, argv);
    orv::UseQtCatalogueOfLanguage();
    QGuiApplication::setDesktopFileName("org.orv.zintra");
    orv::InstallQtTraceSink();
    // Locals are destroyed in reverse order: the dialog goes first, then the prompts its
    // environment was made with, then the application, which has to outlive every widget.
    orv::CQtPrompts prompts(orv::ProgramName(orv::kZintraAppName));
    orv::ZintraEnvironment env = orv::ZintraEnvironmentFor(prompts, "zintra.ini");
    orv::CZintraDlg dlg(std::move(env));
    dlg.show();
    // By default Qt leaves the event loop when the last window closes; its exit code is not passed
    // on.
    app.exec();
    return 0;
}
