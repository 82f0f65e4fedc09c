// zintra: the wireless sensor demo. One dialog; the program ends when it closes.
#include <QApplication>

#include "platform/program_path.h"
#include "wave/qt_prompts.h"
#include "wireless/app/zintra_dlg.h"
#include "wireless/app/zintra_layout.h"
#include "wave/qt_trace.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orv::InstallQtTraceSink();
    orv::CQtPrompts prompts(orv::ProgramName(orv::kZintraAppName));
    const std::string dir = orv::ProgramDir();
    orv::ZintraEnvironment env;
    env.prompts = &prompts;
    env.settingsPath = dir + "/zintra.ini";
    env.filterDir = dir;
    orv::CZintraDlg dlg(std::move(env));
    dlg.show();
    app.exec();
    return 0;
}
