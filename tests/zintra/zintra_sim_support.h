#pragma once
// End-to-end support: the simulator in wireless mode on a private port map, the zintra dialog
// opened on its COM port by its own button, and the readers of the logs both write.
// GUI thread only.
#include <QComboBox>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/sensor_sim/sim_process.h"
#include "tests/zintra/log_lines.h"
#include "tests/zintra/qt/zintra_dlg_fixture.h"

namespace orv::test {

// The simulator on COM kCom and the dialog, opened on it through its port list and button.
class ZintraOnSim {
  public:
    static constexpr int kCom = 74;

    explicit ZintraOnSim(const std::string& tag) : sim(tag) { TestApp(); }
    ~ZintraOnSim() {
        dlg.reset();
        sim.Stop();
    }

    std::string FrameLog() const { return sim.Path("frames.txt"); }

    // Starts the simulator with args (after "wireless") and opens the dialog's link to it.
    bool Start(std::vector<std::string> args) {
        args.insert(args.begin(), "wireless");
        args.insert(args.end(), {"--frame-log", FrameLog()});
        if (!sim.Start(kCom, args)) return false;
        ZintraEnvironment env;
        env.prompts = &prompts;
        env.settingsPath = sim.Path("zintra.ini");
        dlg = std::make_unique<TestZintraDlg>(std::move(env));
        dlg->show();
        Pump();
        QComboBox* ports = dlg->Combo(IDC_Z_PORT);
        ports->setCurrentIndex(ports->findText(QString("COM%1").arg(kCom)));
        dlg->Button(IDC_Z_OPEN)->click();
        return dlg->IsOpen();
    }

    SimProcess sim;
    FakePrompts prompts;
    std::unique_ptr<TestZintraDlg> dlg;
};

}  // namespace orv::test
