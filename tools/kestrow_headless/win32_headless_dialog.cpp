/*
 * Works the dialog by sending its controls the window messages that user input leads to, and reads
 * their state back through the dialog's window handle. The two waits poll a condition in short
 * slices but differ in who handles the messages: WaitFor leaves it to the dialog's Pump,
 * WaitInPrompt runs a plain message loop.
 */
#include "tools/kestrow_headless/win32_headless_dialog.h"

#include <algorithm>

#include "ui/win32/dialog_win32.h"

namespace orv {

void CWin32HeadlessDialog::Select(int id, int index) {
    HWND dlg = dlg_.Hwnd();
    HWND list = GetDlgItem(dlg, id);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent here.
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void CWin32HeadlessDialog::Click(int id) {
    HWND item = GetDlgItem(dlg_.Hwnd(), id);
    // BM_CLICK is sent only to an enabled control, which keeps the interface's rule that clicking
    // a disabled one does nothing.
    if (item && IsWindowEnabled(item)) SendMessageW(item, BM_CLICK, 0, 0);
}

bool CWin32HeadlessDialog::IsChecked(int id) const {
    return IsDlgButtonChecked(dlg_.Hwnd(), id) == BST_CHECKED;
}

std::string CWin32HeadlessDialog::ItemText(int id) const { return GetItemText(dlg_.Hwnd(), id); }

bool CWin32HeadlessDialog::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // A slice is at most 10 ms, so done() is asked again even when no message comes; with 4 ms
        // left it is 4. When Pump returns false the wait ends early, and done() has the last word.
        if (!dlg_.Pump(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)))) return done();
    }
    return true;
}

// The save dialog's own loop dispatches the thread's messages (timers, clicks) and waits on no
// handle of ours, the port's included.
bool CWin32HeadlessDialog::WaitInPrompt(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // No handles are passed, so only messages or the end of the slice wake this wait.
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                  QS_ALLINPUT);
        MSG msg;
        // Empties the queue before done() is asked again; the wait above wakes for new input, not
        // for messages an earlier look has left behind.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

}  // namespace orv
