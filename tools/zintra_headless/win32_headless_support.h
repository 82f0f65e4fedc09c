#pragma once
// What zintra-headless for Windows needs to work the dialog without a user: prompts answered
// from a queue, the dialog's messages run for a while, clicks on its buttons and strip.
// Dialog thread only.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/prompts.h"
#include "platform/texts.h"
#include "ui/win32/win32.h"
#include "zintra/win32/zintra_win32.h"
#include "zintra/zintra_layout.h"

namespace orv {

// Message boxes become lines on stderr, nobody being there to press OK; the save dialogs are
// answered with the files given, in the order asked.
class CHeadlessPrompts : public IPrompts {
  public:
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", Tr(text.c_str()));
        std::fflush(stderr);
    }
    void MessageBoxDetail(const std::string& text, const std::string& detail) override {
        std::fprintf(stderr, "message: %s (%s)\n", Tr(text.c_str()), detail.c_str());
        std::fflush(stderr);
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override {
        if (answers.empty()) return std::nullopt;
        std::string path = answers.front();
        answers.pop_front();
        return path;
    }
    std::deque<std::string> answers;
};

// Runs the dialog's messages for ms, or until done() holds; true when it held.
template <class Done>
bool RunUntil(CZintraWin32Dlg& dlg, Done done, int ms) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        if (!dlg.Pump(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)))) return done();
    }
    return true;
}

inline void Click(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    if (item && IsWindowEnabled(item)) SendMessageW(item, BM_CLICK, 0, 0);
}

inline bool IsTicked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

}  // namespace orv
