// kestrow-headless for Windows: shows the kestrow dialog, works it against a sensor on COM n as
// a user would, prints what it showed and keeps it on screen a while for a screenshot.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kestrow/control_ids.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/win32_language.h"
#include "pulse/link/serial_comm_port.h"
#include "tools/kestrow_headless/console_prompts.h"
#include "tools/kestrow_headless/headless_driver.h"
#include "tools/kestrow_headless/win32_headless_dialog.h"
#include "ui/win32/console.h"
#include "ui/win32/dialog_report.h"
#include "ui/win32/dialog_win32.h"

namespace {

// The defaults named here come from elsewhere: COM 3 and 90 seconds from HeadlessPlan, the hold of
// 0 from Options.
constexpr const char* kUsage =
    "usage: kestrow-headless [--com N] [--record FILE] [--record-late] [--timeout S] [--hold S]\n"
    "                        [--robust] [--hrv]\n"
    "Shows the kestrow dialog and works it against a pulse sensor on COM N as a user would,\n"
    "then prints what the dialog showed.\n"
    "  --com N         COM number of the sensor (default 3)\n"
    "  --record FILE   record the samples to this file\n"
    "  --record-late   switch recording on while sampling runs and answer its save prompt only\n"
    "                  after the automatic stop; then sample once more\n"
    "  --timeout S     seconds to wait for the automatic stop, or with --hrv for RMSSD and\n"
    "                  SDNN (default 90)\n"
    "  --hold S        seconds the dialog stays on screen afterwards (default 0)\n"
    "  --robust        show the robust pulse rate in the dialog, as its system-menu item does,\n"
    "                  for this run only (the stored choice is left as it is)\n"
    "  --hrv           show heart-rate variability in the dialog for this run; sampling goes\n"
    "                  on without the automatic stop until RMSSD and SDNN are trusted\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

// What the command line sets; an option that is not given keeps the default of its field.
struct Options {
    orv::HeadlessPlan plan;
    std::string record;
    int holdMs = 0;
};

// args as UTF-8, the program name first.
bool Parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Switches are handled first and skip the rest of the loop, because everything after them
        // expects a value to follow.
        if (a == "--robust" || a == "--record-late") {
            (a == "--robust" ? o.plan.robust : o.plan.recordLate) = true;
            continue;
        }
        if (a == "--hrv") {
            o.plan.hrv = true;
            continue;
        }
        // An option with a value cannot be the last word, so a trailing --com is refused, and so
        // is an unknown last word.
        if (i + 1 >= args.size()) return false;
        // Takes the next word as the value and steps past it: for --com 5 at i = 1, v is 5 and the
        // loop goes on at i = 3. The pointer stays good because args is not changed.
        const char* v = args[++i].c_str();
        // atoi gives 0 for text that is not a number, which the range check at the end then
        // refuses for the COM number.
        if (a == "--com")
            o.plan.com = std::atoi(v);
        else if (a == "--record")
            o.record = v;
        else if (a == "--timeout")
            o.plan.timeoutMs = std::atoi(v) * 1000;
        else if (a == "--hold")
            o.holdMs = std::atoi(v) * 1000;
        else
            return false;
    }
    // Recording follows from the file name, so an empty name means no recording, as if the option
    // had not been given.
    o.plan.record = !o.record.empty();
    // Checked after the loop, so it holds for the last --com given; 1 and 16 are both accepted.
    return o.plan.com >= 1 && o.plan.com <= 16;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything is printed, the help text included.
    orv::UseParentConsole();
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-headless", kUsage))
        return *status;
    Options o;
    // Wrong usage exits with 2, which a caller can tell from the 1 of a run or dialog that failed.
    if (!Parse(orv::Utf8Arguments(argc, argv), o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Not fatal: the reason is reported and the run goes on.
    if (std::string why; !orv::UseLanguageOfUser(&why))
        std::fprintf(stderr, "kestrow-headless: no English texts (%s)\n", why.c_str());
    // The window classes of the common controls must be registered before a dialog that uses them
    // is created.
    orv::InitCommonControlClasses();
    // Declared in order of dependence: the watched port refers to the serial port, and the dialog
    // is given the port and the prompts, so it is destroyed before them.
    orv::CSerialCommPort serial;
    orv::CWatchedPort port(serial);
    orv::CConsolePrompts prompts(o.record);
    orv::CKestrowWin32Dlg dlg(port, prompts, orv::KestrowPaths::ForRunningProgram());
    // The driver finds the controls through the dialog's window handle, so the window has to exist
    // before the run starts.
    if (!dlg.Create()) {
        std::fputs("kestrow-headless: the dialog could not be created\n", stderr);
        return 1;
    }
    orv::CWin32HeadlessDialog view(dlg);
    const orv::HeadlessResult r = orv::RunHeadless(view, port, o.plan, &prompts);
    // Printed for a failed run too, whose unread figures keep their defaults; the reason follows
    // on stderr at the end.
    orv::PrintHeadlessResult(r, view.ItemText(orv::IDC_HINT));
    if (o.plan.recordLate) orv::PrintLateRecordResult(r);
    // What the dialog showed and where, for the language and scaling checks.
    for (const std::string& line : orv::DialogReport(dlg, {orv::IDC_EXIT}))
        std::printf("%s\n", line.c_str());
    // Output to a pipe or file is buffered, so without the flush a reader would not get the
    // figures while the dialog is being held on screen.
    std::fflush(stdout);
    // The condition never holds, so this waits out the hold time while the dialog keeps repainting
    // and answering. With a hold of 0 it returns at once.
    view.WaitFor([] { return false; }, o.holdMs);
    // Destroyed only after the hold, and while the port and prompts given to the dialog still
    // exist.
    DestroyWindow(dlg.Hwnd());
    if (!r.ok) {
        std::fprintf(stderr, "kestrow-headless: %s\n", r.error.c_str());
        return 1;
    }
    return 0;
}
