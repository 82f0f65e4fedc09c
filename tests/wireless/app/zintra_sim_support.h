#pragma once
// End-to-end support: the simulator in wireless mode on a private port map, the zintra dialog
// opened on its COM port by its own button, and the readers of the logs both write.
// GUI thread only.
#include <QComboBox>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sensor_sim/sim_process.h"
#include "tests/wireless/app/zintra_dlg_fixture.h"

namespace orv::test {

// The lines of a text file, without their "\r\n".
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Where run stands as consecutive lines of log; -1 when it does not. Every place where its
// first line occurs is tried, since a sensor may send the same frame twice.
inline long FindRun(const std::vector<std::string>& run, const std::vector<std::string>& log) {
    if (run.empty() || run.size() > log.size()) return -1;
    for (size_t at = 0; at + run.size() <= log.size(); ++at) {
        if (log[at] == run.front() && std::equal(run.begin(), run.end(), log.begin() + at))
            return static_cast<long>(at);
    }
    return -1;
}

// A protocol log line as bytes.
inline std::vector<std::uint8_t> HexBytes(const std::string& line) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(line);
    unsigned b = 0;
    while (in >> std::hex >> b) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

// The data log line that a protocol log line's samples make ("16,32"), and the frame's address.
inline std::string SampleLine(const std::vector<std::uint8_t>& frame) {
    std::string line;
    for (int i = 0; i < frame[6]; ++i) {
        if (i > 0) line += ',';
        line += std::to_string(frame[7 + i]);
    }
    return line;
}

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
