// kestrow-headless: runs the kestrow dialog without a display against a sensor on COM n,
// works it as a user would, saves a screenshot and prints what it showed.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "platform/command_line.h"
#include "pulse/app/control_ids.h"
#include "pulse/app/kestrow_dlg.h"
#include "pulse/link/serial_comm_port.h"
#include "tools/kestrow_demo/console_prompts.h"
#include "tools/kestrow_demo/demo_driver.h"
#include "tools/kestrow_demo/qt_demo_dialog.h"
#include "ui/qt/qt_quiet.h"
#include "ui/qt/qt_texts.h"

namespace {

// The defaults named here are repeated in main's option table (3, kestrow.png, 90), so a change to
// one has to be made in both.
constexpr const char* kUsage =
    "Usage: kestrow-headless [--com N] [--png FILE] [--record FILE] [--timeout S]\n"
    "Works the kestrow dialog without a display against a pulse sensor (or sensor-sim) on COM N,\n"
    "as a user would, saves a screenshot and prints what the dialog showed.\n"
    "  --com N         COM number of the sensor (default 3)\n"
    "  --png FILE      where to save the screenshot (default kestrow.png)\n"
    "  --record FILE   record the samples to this file\n"
    "  --timeout S     seconds to wait for the automatic stop (default 90)\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "It uses kestrow's settings and debug file, and runs offscreen unless QT_QPA_PLATFORM says\n"
    "otherwise.\n";

}  // namespace

// The exit status is 0 only when the run succeeded and the screenshot was saved. A failed run
// still saves its picture and prints its figures, which show how far it got.
int main(int argc, char** argv) {
    // Answered before QApplication exists, so the help text needs no working display platform.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-headless", kUsage))
        return *status;
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::QuietUncausedQtWarnings();
    orv::UseLanguageOfEnvironment();
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOptions(
        {{"com", "COM number of the sensor (default 3).", "n", "3"},
         {"png", "Where to save the screenshot.", "file", "kestrow.png"},
         {"record", "Record the samples to this file.", "file"},
         {"timeout", "Seconds to wait for the automatic stop (default 90).", "s", "90"}});
    // Ends the program by itself with an error when an option is unknown.
    cli.process(app);

    orv::CSerialCommPort serial;
    // The dialog and RunDemo share this one wrapper, so the driver can ask whether the dialog
    // opened the port and what it sent.
    orv::CWatchedPort port(serial);
    orv::CConsolePrompts prompts(cli.value("record").toStdString());
    orv::CKestrowDlg dlg(port, prompts, orv::KestrowPaths::ForRunningProgram());
    dlg.show();
    orv::DemoPlan plan;
    plan.com = cli.value("com").toInt();
    plan.record = cli.isSet("record");
    // Seconds become milliseconds, 90 giving 90000; toInt yields 0 for text that is not a number.
    plan.timeoutMs = cli.value("timeout").toInt() * 1000;
    orv::CQtDemoDialog view(dlg);
    const orv::DemoResult r = orv::RunDemo(view, port, plan);
    const QString png = cli.value("png");
    // Taken before EndDialog, while the dialog still shows the result.
    const bool saved = dlg.grab().save(png);
    orv::PrintDemoResult(r, dlg.ItemText(orv::IDC_HINT));
    std::printf("screenshot:    %s%s\n", png.toLocal8Bit().constData(),
                saved ? "" : " (could not be saved)");
    dlg.EndDialog();
    if (!r.ok) {
        std::fprintf(stderr, "kestrow-headless: %s\n", r.error.c_str());
        return 1;
    }
    return saved ? 0 : 1;
}
