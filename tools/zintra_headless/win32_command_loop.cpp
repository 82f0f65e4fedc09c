/*
 * Drives the zintra dialog by text commands from standard input and answers on standard output. A
 * detached thread queues the lines; RunCommandLoop takes them from inside RunUntil's condition and
 * hands each to Run. Open, close and log click the dialog's own controls, then reply with the
 * state read back. Each command calls Reply once, so a driving program can send one and wait for
 * its answer.
 */
#include "tools/zintra_headless/win32_command_loop.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/detached_thread.h"
#include "ui/win32/dialog_win32.h"

namespace orv {
namespace {

// Lines of standard input, handed from the reading thread to the dialog thread.
class CInputLines {
  public:
    void Start() {
        RunDetached([this] {
            char line[1024];
            while (std::fgets(line, sizeof line, stdin)) Push(line);
            // End of input counts as a quit queued after the lines before it, so a script without
            // one still ends the loop.
            Push("quit");
        });
    }
    // Does not wait for a line, as it serves as RunUntil's condition; true means a line has been
    // taken off the queue.
    bool Take(std::string& line) {
        const std::lock_guard lock(mutex_);
        if (lines_.empty()) return false;
        line = lines_.front();
        lines_.pop_front();
        return true;
    }

  private:
    void Push(std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

void Reply(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // A piped stdout is buffered in blocks, so without the flush a program waiting for the reply
    // could wait on.
    std::fflush(stdout);
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

std::string BoxState(HWND hwnd, int id) {
    return std::string(IsTicked(hwnd, id) ? "ticked" : "unticked") +
           (IsWindowEnabled(GetDlgItem(hwnd, id)) ? ",enabled" : ",disabled");
}

void Open(CZintraWin32Dlg& dlg, const std::string& port) {
    HWND hwnd = dlg.Hwnd();
    // Starting at -1 searches the whole list. An unlisted port gives CB_ERR, itself -1, which
    // makes CB_SETCURSEL clear the selection.
    const auto index =
        SendDlgItemMessageW(hwnd, IDC_Z_PORT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(Wide(port).c_str()));
    SendDlgItemMessageW(hwnd, IDC_Z_PORT, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The same button closes an open port, hence the check.
    if (!dlg.Core().IsOpen()) Click(hwnd, IDC_Z_OPEN);
    Reply(std::string("open: ") + YesNo(dlg.Core().IsOpen()));
}

void Log(CZintraWin32Dlg& dlg, CHeadlessPrompts& prompts, const std::string& args) {
    const size_t space = args.find(' ');
    const std::string kind = args.substr(0, space);
    const int box = kind == "protocol" ? IDC_Z_SAVE_PROTOCOL : IDC_Z_SAVE_DATA;
    // The answer is queued before the click that may ask for it, and cleared afterwards so that no
    // later prompt gets it. For "protocol a b.txt" it is "a b.txt", inner space kept.
    if (space != std::string::npos) prompts.answers.push_back(args.substr(space + 1));
    Click(dlg.Hwnd(), box);
    prompts.answers.clear();
    Reply(kind + " log: " + (IsTicked(dlg.Hwnd(), box) ? "ticked" : "unticked"));
}

// One command; false for quit.
bool Run(CZintraWin32Dlg& dlg, CHeadlessPrompts& prompts, const std::string& port,
         const std::string& line) {
    const size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string args = space == std::string::npos ? "" : line.substr(space + 1);
    HWND hwnd = dlg.Hwnd();
    if (verb == "open") {
        Open(dlg, port);
    } else if (verb == "close") {
        if (dlg.Core().IsOpen()) Click(hwnd, IDC_Z_OPEN);
        Reply(std::string("open: ") + YesNo(dlg.Core().IsOpen()));
    } else if (verb == "log") {
        Log(dlg, prompts, args);
    } else if (verb == "wait-lost") {
        // The argument is in seconds, where pump takes milliseconds: "wait-lost 2" waits up to
        // 2000 ms.
        const bool lost = RunUntil(
            dlg, [&] { return !dlg.Core().IsOpen(); }, std::atoi(args.c_str()) * 1000);
        // The message comes up on the tick after the close.
        RunUntil(
            dlg, [] { return false; }, 300);
        Reply(std::string("lost: ") + YesNo(lost));
    } else if (verb == "pump") {
        RunUntil(
            dlg, [] { return false; }, std::atoi(args.c_str()));
        Reply("pumped");
    } else if (verb == "state") {
        Reply("state: button=" + GetItemText(hwnd, IDC_Z_OPEN) + " data=" +
              BoxState(hwnd, IDC_Z_SAVE_DATA) + " protocol=" + BoxState(hwnd, IDC_Z_SAVE_PROTOCOL) +
              " sensors=" + std::to_string(dlg.StripCount()) +
              " hint=" + GetItemText(hwnd, IDC_Z_HINT));
    } else if (verb == "ports") {
        std::string names = "ports:";
        const auto count = SendDlgItemMessageW(hwnd, IDC_Z_PORT, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            // Up to 63 characters fit with the ending zero; a longer name is not fetched and
            // leaves only its space in the reply.
            wchar_t name[64] = {};
            if (SendDlgItemMessageW(hwnd, IDC_Z_PORT, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) <
                64)
                SendDlgItemMessageW(hwnd, IDC_Z_PORT, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                    reinterpret_cast<LPARAM>(name));
            names += " " + Utf8(name);
        }
        Reply(names);
    } else if (verb == "quit") {
        Reply("bye");
        return false;
    } else {
        Reply("unknown command: " + line);
    }
    return true;
}

}  // namespace

int RunCommandLoop(CZintraWin32Dlg& dlg, CHeadlessPrompts& prompts, const std::string& port) {
    CInputLines input;
    input.Start();
    std::string line;
    for (;;) {
        // The one-second limit lets the loop notice a destroyed window while no input comes; that
        // returns 1, a quit 0.
        if (!RunUntil(
                dlg, [&] { return input.Take(line); }, 1000)) {
            if (!IsWindow(dlg.Hwnd())) return 1;
            continue;
        }
        if (!Run(dlg, prompts, port, line)) return 0;
    }
}

}  // namespace orv
