// kestrow for Windows: the pulse sensor demo. One dialog; the program ends with it.
#include "kestrow/kestrow_settings.h"
#include "kestrow/win32/kestrow_win32.h"
#include "platform/command_line.h"
#include "platform/win32_language.h"
#include "pulse/link/serial_comm_port.h"
#include "ui/win32/console.h"
#include "ui/win32/dialog_win32.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrow [--help] [--version]\n"
    "Shows the live wave, pulse rate and amplitude of a wired pulse sensor on a serial port\n"
    "(COM1..COM16), adjusts its gain and records its samples. The dialog takes no options.\n"
    "Settings: %APPDATA%\\orv\\kestrow.ini (beside the program when it runs from an unpacked\n"
    "folder holding the orv-portable file).\n";

}  // namespace

int main(int argc, char** argv) {
    orv::UseParentConsole();
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow", kUsage)) return *status;
    // Without the English catalogue the dialog stays in Chinese, its own language.
    orv::UseLanguageOfUser();
    orv::InitCommonControlClasses();
    orv::CSerialCommPort port;
    orv::CWin32Prompts prompts(orv::MessageCaption());
    orv::CKestrowWin32Dlg dlg(port, prompts, orv::KestrowPaths::ForRunningProgram());
    if (!dlg.Create()) return 1;
    prompts.SetOwner(dlg.Hwnd());
    while (dlg.Pump(INFINITE)) {
    }
    return 0;
}
