// kestrow-headless: runs the kestrow dialog without a display against a sensor on COM n,
// works it as a user would, saves a screenshot and prints what it showed.
#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <cstdio>

#include "kestrow/control_ids.h"
#include "kestrow/qt/kestrow_dlg.h"
#include "platform/command_line.h"
#include "pulse/link/serial_comm_port.h"
#include "tools/kestrow_headless/console_prompts.h"
#include "tools/kestrow_headless/headless_driver.h"
#include "tools/kestrow_headless/qt_headless_dialog.h"
#include "ui/qt/draw_wave_wnd.h"
#include "ui/qt/qt_quiet.h"
#include "ui/qt/qt_texts.h"

namespace {

// The defaults named here (3, kestrow.png, 90) are set a second time in the option list in main,
// so a change to one has to be made in both places.
constexpr const char* kUsage =
    "Usage: kestrow-headless [--com N] [--png FILE] [--record FILE] [--record-late] [--timeout S]\n"
    "                        [--robust] [--hrv] [--show-menu]\n"
    "Works the kestrow dialog without a display against a pulse sensor (or sensor-sim) on COM N,\n"
    "as a user would, saves a screenshot and prints what the dialog showed.\n"
    "  --com N         COM number of the sensor (default 3)\n"
    "  --png FILE      where to save the screenshot (default kestrow.png)\n"
    "  --record FILE   record the samples to this file\n"
    "  --record-late   switch recording on while sampling runs and answer its save prompt only\n"
    "                  after the automatic stop; then sample once more\n"
    "  --timeout S     seconds to wait for the automatic stop, or with --hrv for RMSSD and\n"
    "                  SDNN (default 90)\n"
    "  --robust        show the robust pulse rate in the dialog, as its system-menu item does,\n"
    "                  for this run only (the stored choice is left as it is)\n"
    "  --hrv           show heart-rate variability in the dialog for this run; sampling goes\n"
    "                  on without the automatic stop until RMSSD and SDNN are trusted\n"
    "  --show-menu     the screenshot shows the system menu open over the wave view\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "It prints the dialog's own pulse rate and the robust estimate with its confidence either\n"
    "way. It uses kestrow's settings and debug file, and runs offscreen unless QT_QPA_PLATFORM\n"
    "says otherwise.\n";

// The dialog as it stands; with the menu, its system menu drawn where a right click on the wave
// view's upper left would open it (a popup is a window of its own, outside the dialog's grab).
QImage Screenshot(orv::CKestrowDlg& dlg, bool withMenu) {
    // The grab covers the dialog's own widgets only, so without the menu this image is already the
    // result.
    QImage shot = dlg.grab().toImage();
    if (!withMenu) return shot;
    // This menu is built only for the picture and is never popped up. It is filled by the dialog's
    // own FillSystemMenu, so its entries are those the dialog puts there.
    QMenu menu(&dlg);
    dlg.FillSystemMenu(menu);
    // A menu that was never shown has not been laid out yet; it must take the size of its entries
    // before it is grabbed.
    menu.adjustSize();
    const QPoint at = dlg.WaveView()->geometry().topLeft() + QPoint(150, 40);
    QPainter painter(&shot);
    painter.drawPixmap(at * shot.devicePixelRatio(), menu.grab());
    return shot;
}

}  // namespace

// There is no app.exec() here: the dialog's events run inside the driver's waits, and main goes
// straight from the run to the screenshot, the printout and the exit code.
int main(int argc, char** argv) {
    // Answered before the QApplication exists, so help and version need no working Qt platform. A
    // status that is set ends the program with that value.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-headless", kUsage))
        return *status;
    // QApplication picks its platform plugin when it is constructed, so the variable has to be set
    // before that. A value the caller has set is kept; an empty one counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::QuietUncausedQtWarnings();
    orv::UseLanguageOfEnvironment();
    QApplication app(argc, argv);
    QCommandLineParser cli;
    // Options with a value name take an argument, the others are plain switches. The record option
    // has no default, so its value is empty when it is not given.
    cli.addOptions(
        {{"com", "COM number of the sensor (default 3).", "n", "3"},
         {"png", "Where to save the screenshot.", "file", "kestrow.png"},
         {"record", "Record the samples to this file.", "file"},
         {"record-late", "Answer the record prompt only after the automatic stop."},
         {"timeout", "Seconds to wait for the automatic stop (default 90).", "s", "90"},
         {"robust", "Show the robust pulse rate in the dialog for this run."},
         {"hrv", "Show heart-rate variability in the dialog for this run."},
         {"show-menu", "The screenshot shows the system menu open over the wave view."}});
    // On an unknown option or a missing value this prints an error and ends the process, before a
    // port or dialog exists.
    cli.process(app);

    // The order of these locals matters: the watched port keeps a reference to the serial port,
    // and the dialog is given the port and the prompts. They are destroyed in reverse, so the
    // dialog goes first.
    orv::CSerialCommPort serial;
    // The dialog and the driver share this one object, which is how the driver can tell afterwards
    // that the port opened and which commands went out.
    orv::CWatchedPort port(serial);
    // Without a record file the path is empty, and the save prompt is then answered as cancelled.
    orv::CConsolePrompts prompts(cli.value("record").toStdString());
    orv::CKestrowDlg dlg(port, prompts, orv::KestrowPaths::ForRunningProgram());
    dlg.show();
    orv::HeadlessPlan plan;
    // The driver picks list entry com - 1, so COM 3 becomes index 2.
    plan.com = cli.value("com").toInt();
    plan.record = cli.isSet("record");
    // Seconds on the command line, milliseconds in the plan: 90 becomes 90000.
    plan.timeoutMs = cli.value("timeout").toInt() * 1000;
    plan.robust = cli.isSet("robust");
    // Takes precedence over an early start of recording: with both set, the driver leaves
    // recording off until sampling runs, and the file name answers the late prompt.
    plan.recordLate = cli.isSet("record-late");
    plan.hrv = cli.isSet("hrv");
    orv::CQtHeadlessDialog view(dlg);
    // A failed run comes back as a result too, with ok false and an error text, so the screenshot
    // and figures below are produced in either case and show how far it got.
    const orv::HeadlessResult r = orv::RunHeadless(view, port, plan, &prompts);
    const QString png = cli.value("png");
    // Taken before EndDialog, while the dialog still shows the state the run left. Qt chooses the
    // image format from the file name's suffix.
    const bool saved = Screenshot(dlg, cli.isSet("show-menu")).save(png);
    orv::PrintHeadlessResult(r, dlg.ItemText(orv::IDC_HINT));
    if (plan.recordLate) orv::PrintLateRecordResult(r);
    std::printf("screenshot:    %s%s\n", png.toLocal8Bit().constData(),
                saved ? "" : " (could not be saved)");
    dlg.EndDialog();
    // A failed run decides the exit code whatever became of the screenshot; after a good run, a
    // screenshot that could not be saved still gives 1.
    if (!r.ok) {
        std::fprintf(stderr, "kestrow-headless: %s\n", r.error.c_str());
        return 1;
    }
    return saved ? 0 : 1;
}
