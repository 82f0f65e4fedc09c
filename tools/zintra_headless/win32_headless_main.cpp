// zintra-headless for Windows: shows the zintra dialog and works it without a user against a
// receiver (or sensor-sim wireless) on COM N: opens the port through the open button, ticks the
// log boxes when asked, lets the strip fill, clicks the second sensor, prints what the dialog
// lists and, when asked, waits for the link to end on its own (a pulled adapter), keeping the
// dialog on screen meanwhile for a screenshot.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/texts.h"
#include "platform/win32_language.h"
#include "tools/zintra_headless/headless_report.h"
#include "tools/zintra_headless/win32_command_loop.h"
#include "tools/zintra_headless/win32_headless_support.h"
#include "ui/win32/console.h"
#include "ui/win32/dialog_report.h"
#include "ui/win32/dialog_win32.h"
#include "zintra/win32/zintra_win32.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "usage: zintra-headless [--com N] [--seconds S] [--data-log FILE] [--protocol-log FILE]\n"
    "                   [--wait-lost S] [--commands]\n"
    "Shows the zintra dialog and works it without a user against a receiver (or sensor-sim\n"
    "wireless) on COM N: opens the port, lets the sensor strip fill, shows the second sensor and\n"
    "prints what the dialog lists.\n"
    "  --com N              COM number of the receiver (default 4)\n"
    "  --seconds S          how long to listen (default 6)\n"
    "  --data-log FILE      tick 保存数据 and log the shown sensor's samples to FILE\n"
    "  --protocol-log FILE  tick 保存协议 and log every frame to FILE\n"
    "  --wait-lost S        then wait up to S seconds for the link to end on its own\n"
    "  --commands           work the dialog by commands read from standard input instead\n"
    "                       (open, close, log data|protocol FILE, wait-lost S, pump MS, state,\n"
    "                       quit), each answered by one line\n"
    "  -h, --help           this text\n"
    "  --version            the version\n"
    "Settings: zintra-headless.ini in zintra's settings folder.\n";

struct Options {
    int com = 4;
    int seconds = 6;
    std::string dataLog;
    std::string protocolLog;
    int waitLostS = 0;
    bool commands = false;
};

// args as UTF-8, the program name first.
bool Parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--commands") {
            o.commands = true;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const std::string& v = args[++i];
        if (a == "--com")
            o.com = std::atoi(v.c_str());
        else if (a == "--seconds")
            o.seconds = std::atoi(v.c_str());
        else if (a == "--data-log")
            o.dataLog = v;
        else if (a == "--protocol-log")
            o.protocolLog = v;
        else if (a == "--wait-lost")
            o.waitLostS = std::atoi(v.c_str());
        else
            return false;
    }
    return o.com >= 1 && o.com <= 255 && o.seconds > 0 && o.waitLostS >= 0;
}

// Selects strip item row and tells the dialog of the click, as the list does for a user.
void ClickStripItem(HWND dlg, int row) {
    HWND strip = GetDlgItem(dlg, orv::IDC_Z_DEVICE_LIST);
    LVITEMW li{};
    li.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    li.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(strip, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&li));
    NMHDR hdr{strip, static_cast<UINT_PTR>(orv::IDC_Z_DEVICE_LIST), static_cast<UINT>(NM_CLICK)};
    SendMessageW(dlg, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

}  // namespace

int main(int argc, char** argv) {
    orv::UseParentConsole();
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "zintra-headless", kUsage))
        return *status;
    Options o;
    if (!Parse(orv::Utf8Arguments(argc, argv), o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (std::string why; !orv::UseLanguageOfUser(&why))
        std::fprintf(stderr, "zintra-headless: no English texts (%s)\n", why.c_str());
    orv::InitCommonControlClasses();
    orv::CHeadlessPrompts prompts;
    orv::ZintraEnvironment env = orv::ZintraEnvironmentFor(prompts, "zintra-headless.ini");
    // The ports the system lists, and the one named here: a simulator's port is a link the
    // system's serial-port map does not know.
    const std::string name = "COM" + std::to_string(o.com);
    env.listPorts = [com = o.com, name] {
        std::vector<orv::ComPort> ports = orv::ListComPorts();
        if (std::none_of(ports.begin(), ports.end(),
                         [&](const orv::ComPort& p) { return p.name == name; }))
            ports.push_back({com, name, name, orv::ComPort::Kind::Simulator});
        return ports;
    };
    orv::CZintraWin32Dlg dlg(std::move(env));
    if (!dlg.Create()) {
        std::fputs("zintra-headless: the dialog could not be created\n", stderr);
        return 1;
    }
    HWND hwnd = dlg.Hwnd();
    orv::RunUntil(
        dlg, [] { return false; }, 200);
    if (o.commands) {
        const int status = orv::RunCommandLoop(dlg, prompts, name);
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        return status;
    }

    const int index = static_cast<int>(
        SendDlgItemMessageW(hwnd, orv::IDC_Z_PORT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(orv::Wide(name).c_str())));
    SendDlgItemMessageW(hwnd, orv::IDC_Z_PORT, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    orv::Click(hwnd, orv::IDC_Z_OPEN);
    if (!dlg.Core().IsOpen()) {
        std::fprintf(stderr, "zintra-headless: %s could not be opened\n", name.c_str());
        DestroyWindow(hwnd);
        return 1;
    }
    std::printf("opened %s at %s baud\n", name.c_str(),
                orv::GetItemText(hwnd, orv::IDC_Z_BAUD).c_str());
    for (const auto& [path, box] : {std::pair{o.dataLog, orv::IDC_Z_SAVE_DATA},
                                    std::pair{o.protocolLog, orv::IDC_Z_SAVE_PROTOCOL}}) {
        if (path.empty()) continue;
        prompts.answers.push_back(path);
        orv::Click(hwnd, box);
        std::printf("%s: %s\n", box == orv::IDC_Z_SAVE_DATA ? "data log" : "protocol log",
                    orv::IsTicked(hwnd, box) ? path.c_str() : "not open");
    }
    std::fflush(stdout);
    orv::RunUntil(
        dlg, [] { return false; }, o.seconds * 1000 / 2);
    if (dlg.StripCount() > 1) ClickStripItem(hwnd, 1);
    orv::RunUntil(
        dlg, [] { return false; }, o.seconds * 1000 / 2);

    orv::ZintraHeadlessShown shown;
    for (int i = 0; i < dlg.StripCount(); ++i) shown.items.push_back(dlg.StripText(i));
    shown.caption = orv::GetItemText(hwnd, orv::IDC_Z_WAVE_GROUP);
    shown.addr = orv::GetItemText(hwnd, orv::IDC_Z_ADDR);
    shown.interval = orv::GetItemText(hwnd, orv::IDC_Z_INTERVAL);
    shown.rate = orv::GetItemText(hwnd, orv::IDC_Z_RATE);
    shown.gain = orv::GetItemText(hwnd, orv::IDC_Z_GAIN);
    shown.battery = orv::GetItemText(hwnd, orv::IDC_Z_BATTERY);
    orv::PrintZintraHeadlessShown(shown);
    const orv::WaveSweep wave = dlg.WaveView().Snapshot();
    std::printf("wave samples held: %d\n", wave.pointCount);
    // What the dialog showed and where, for the language and scaling checks.
    for (const std::string& line : orv::DialogReport(dlg, {orv::IDC_Z_EXIT}))
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    bool ok = shown.items.size() > 0;
    if (o.waitLostS > 0) {
        // The link ends on its own: the dialog closes it and says so on its next tick.
        const bool lost = orv::RunUntil(
            dlg, [&] { return !dlg.Core().IsOpen(); }, o.waitLostS * 1000);
        orv::RunUntil(
            dlg, [] { return false; }, 500);
        std::printf("link lost: %s\n", lost ? "yes" : "no");
        std::printf("open button: %s\n", orv::GetItemText(hwnd, orv::IDC_Z_OPEN).c_str());
        ok = ok && lost;
    } else {
        orv::Click(hwnd, orv::IDC_Z_OPEN);
    }
    std::fflush(stdout);
    DestroyWindow(hwnd);
    return ok ? 0 : 1;
}
