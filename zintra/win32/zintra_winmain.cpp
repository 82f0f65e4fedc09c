// zintra for Windows: the wireless sensor demo. One dialog; the program ends with it.
#include "platform/command_line.h"
#include "platform/program_path.h"
#include "platform/win32_language.h"
#include "ui/win32/console.h"
#include "ui/win32/dialog_win32.h"
#include "zintra/win32/zintra_win32.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "usage: zintra [--help] [--version]\n"
    "Listens to a USB receiver relaying frames from many wireless sensors on a serial port\n"
    "(COM1..COM16): a strip of sensor icons, the chosen sensor's wave and figures, data and\n"
    "protocol logs. The dialog takes no options.\n"
    "Settings: %APPDATA%\\orv\\zintra.ini (beside the program when it runs from an unpacked\n"
    "folder holding the orv-portable file).\n";

}  // namespace

int main(int argc, char** argv) {
    orv::UseParentConsole();
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "zintra", kUsage)) return *status;
    // Without the English catalogue the dialog stays in Chinese, its own language.
    orv::UseLanguageOfUser();
    orv::InitCommonControlClasses();
    orv::CWin32Prompts prompts(orv::ProgramName(orv::kZintraAppName));
    orv::ZintraEnvironment env = orv::ZintraEnvironmentFor(prompts, "zintra.ini");
    orv::CZintraWin32Dlg dlg(std::move(env));
    if (!dlg.Create()) return 1;
    prompts.SetOwner(dlg.Hwnd());
    while (dlg.Pump(INFINITE)) {
    }
    return 0;
}
