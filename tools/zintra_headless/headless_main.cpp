// zintra-headless: works the zintra dialog without a user, for demos on machines without a display.
// It opens the given COM port through the dialog's own open button handler, lets the sensor
// strip fill, shows one sensor, saves a screenshot and prints what the dialog lists.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/command_line.h"
#include "tools/zintra_headless/headless_report.h"
#include "ui/qt/qt_prompts.h"
#include "ui/qt/qt_quiet.h"
#include "ui/qt/qt_texts.h"
#include "ui/qt/qt_trace.h"
#include "zintra/qt/zintra_dlg.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "Usage: zintra-headless [--com N] [--seconds S] [--screenshot FILE]\n"
    "Works the zintra dialog without a user against a receiver (or sensor-sim wireless) on COM N:\n"
    "opens the port, lets the sensor strip fill, shows one sensor, saves a screenshot and prints\n"
    "what the dialog lists.\n"
    "  --com N            COM number of the receiver (default 4)\n"
    "  --seconds S        how long to listen (default 6)\n"
    "  --screenshot FILE  where to save the screenshot (default zintra.png)\n"
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "Settings: zintra-headless.ini in zintra's settings folder. Runs offscreen unless\n"
    "QT_QPA_PLATFORM says otherwise.\n";

// Message boxes become lines on stderr: nobody is there to press OK.
class PrintPrompts : public orv::IPrompts {
  public:
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    std::optional<std::string> AskSavePath(const orv::SaveFileRequest&) override {
        return std::nullopt;
    }
};

// Keeps the dialog working for ms milliseconds. processEvents returns once nothing is pending, so
// the sleep keeps the loop from spinning; a pass begun just before the end may overrun it a
// little.
void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The cast is unchecked, so id must belong to a QLineEdit.
std::string Text(orv::CZintraDlg& dlg, int id) {
    return static_cast<QLineEdit*>(dlg.Item(id))->text().toStdString();
}

}  // namespace

// Plays one session in a fixed order: open the port, listen, select a sensor, listen again, read
// the fields, take the picture, close. The fields and the picture are taken before the second
// OnOpenClose. Past the help and version answers, the exit code is 0 only when the screenshot was
// saved.
int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "zintra-headless", kUsage))
        return *status;
    int com = 4;
    int seconds = 6;
    std::string shot = "zintra.png";
    // Options are read as pairs of name and value: an unknown pair is skipped, a last name without
    // a value is ignored, and of a repeated option the last one counts.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--com")) com = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
    }
    // Must precede QApplication, whose constructor picks the platform plugin; a value already in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::QuietUncausedQtWarnings();
    orv::UseLanguageOfEnvironment();
    QApplication app(argc, argv);
    orv::InstallQtTraceSink();
    PrintPrompts prompts;
    orv::ZintraEnvironment env = orv::ZintraEnvironmentFor(prompts, "zintra-headless.ini");
    orv::CZintraDlg dlg(std::move(env));
    dlg.show();
    RunFor(200);

    auto* ports = static_cast<QComboBox*>(dlg.Item(orv::IDC_Z_PORT));
    // findText matches the whole text by default, so COM1 does not find COM10; without a match it
    // returns -1.
    const int index = ports->findText(QString("COM%1").arg(com));
    if (index < 0) {
        std::fprintf(stderr, "COM%d is not in the port list; is the simulator running?\n", com);
        return 1;
    }
    ports->setCurrentIndex(index);
    dlg.OnOpenClose();
    if (!dlg.IsOpen()) return 1;
    std::printf("opened COM%d at %s baud\n", com,
                qPrintable(static_cast<QComboBox*>(dlg.Item(orv::IDC_Z_BAUD))->currentText()));
    // Half the time passes before a sensor is selected and half after: 6 s make two runs of 3000
    // ms.
    RunFor(seconds * 1000 / 2);

    QListWidget& list = dlg.DeviceList();
    // Row 1 is the second entry; with fewer entries the selection is left alone. setCurrentRow
    // emits no click signal, so the model is told directly, with the number kept in the item's
    // user data.
    if (list.count() > 1) {
        list.setCurrentRow(1);
        dlg.Model().OnListClick(list.item(1)->data(Qt::UserRole).toInt());
    }
    RunFor(seconds * 1000 / 2);

    orv::ZintraHeadlessShown shown;
    for (int i = 0; i < list.count(); ++i)
        shown.items.push_back(list.item(i)->text().toStdString());
    shown.caption = static_cast<QGroupBox*>(dlg.Item(orv::IDC_Z_WAVE_GROUP))->title().toStdString();
    shown.addr = Text(dlg, orv::IDC_Z_ADDR);
    shown.interval = Text(dlg, orv::IDC_Z_INTERVAL);
    shown.rate = Text(dlg, orv::IDC_Z_RATE);
    shown.gain = Text(dlg, orv::IDC_Z_GAIN);
    shown.battery = Text(dlg, orv::IDC_Z_BATTERY);
    orv::PrintZintraHeadlessShown(shown);
    // save picks the image format from the file name's suffix, so a suffix Qt cannot write also
    // gives false.
    const bool saved = dlg.grab().save(QString::fromStdString(shot));
    std::printf("screenshot: %s%s\n", shot.c_str(), saved ? "" : " (could not be written)");
    dlg.OnOpenClose();
    dlg.EndDialog();
    return saved ? 0 : 1;
}
