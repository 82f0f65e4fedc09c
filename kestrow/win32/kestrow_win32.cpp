/*
 * Turns window messages into calls on the core and carries the core's view calls back to the
 * dialog's controls. Input handlers and timers run the core and then Sync, which brings the timers
 * in line with what the core and the port have become. Port data reaches the core by two paths:
 * OnPortEvent from the message loop's wait, and OnPromptTimer while a prompt runs its own loop.
 * After OnDestroy sets ended_, Sync and the prompt timer do nothing more.
 */
#include "kestrow/win32/kestrow_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "ui/win32/dialog_win32.h"

namespace orv {
namespace {

constexpr UINT_PTR kTickTimer = 1;    // the core's timer
constexpr UINT_PTR kPaceTimer = 2;    // the pause between two reads of the port
constexpr UINT_PTR kPromptTimer = 3;  // reads of the port while a prompt is up

}  // namespace

// Members are built in order of declaration, so prompts_, declared ahead of core_, exists when the
// core is handed it.
CKestrowWin32Dlg::CKestrowWin32Dlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths)
    : CMainDialogWin32(kKestrowTextColours),
      port_(port),
      prompts_(prompts, *this),
      core_(KestrowParts{*this, *this, port, prompts_, std::move(paths)}) {}

// DestroyWindow sends WM_DESTROY before it returns, so OnDestroy runs while core_ and the other
// members still exist.
CKestrowWin32Dlg::~CKestrowWin32Dlg() {
    if (dlg_) DestroyWindow(dlg_);
}

HANDLE CKestrowWin32Dlg::WaitHandle() const {
    return port_.IsOpen() && !pacing_ ? static_cast<HANDLE>(port_.Notify().Handle()) : nullptr;
}

INT_PTR CKestrowWin32Dlg::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return TRUE;
        case WM_NOTIFY:
            return OnSpin(*reinterpret_cast<const NMHDR*>(lp)) ? TRUE : FALSE;
        case WM_TIMER:
            if (wp == kTickTimer) core_.OnTimer();
            if (wp == kPromptTimer) OnPromptTimer();
            // A timer set by SetTimer repeats until killed, so it is stopped at its first tick to
            // give a single pause.
            if (wp == kPaceTimer) {
                // The pause is over: the message loop watches the port's handle again.
                KillTimer(dlg_, kPaceTimer);
                pacing_ = false;
            }
            Sync();
            return TRUE;
        // Windows uses the low four bits of wParam itself, so they are masked off: 0xF012 compares
        // as 0xF010. FALSE leaves other commands to the default handling.
        case WM_SYSCOMMAND:
            // The shell answers About; the robust pulse rate and HRV items are this dialog's.
            if ((wp & 0xFFF0) == kRobustRateCommand)
                core_.OnRobustRate(!core_.RobustRateChosen());
            else if ((wp & 0xFFF0) == kHrvCommand)
                core_.OnHrv(!core_.HrvChosen());
            else
                return FALSE;
            CheckMenuItems();
            return TRUE;
        case WM_SIZE:
            PlaceOver(wave_.Hwnd(), IDC_WAVE_FRAME, kWaveViewInsetPx);
            return FALSE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

// The controls and the wave view come before core_.OnInitDialog, whose view calls land on them;
// the menu marks come after, as they read the core's choices.
void CKestrowWin32Dlg::OnInitDialog() {
    InitMainDialog(dlg_);
    InitControls(KestrowControls());
    wave_.SetPixelScale(Scale());
    wave_.Create(dlg_, ItemRect(dlg_, IDC_WAVE_FRAME), IDC_WAVE_VIEW);
    core_.OnInitDialog();
    // After About: the checkable robust pulse rate and HRV, checked as the settings file says.
    if (HMENU menu = GetSystemMenu(dlg_, FALSE)) {
        AppendMenuW(menu, MF_STRING, kRobustRateCommand,
                    Wide(CKestrowCore::RobustRateItemText()).c_str());
        AppendMenuW(menu, MF_STRING, kHrvCommand, Wide(CKestrowCore::HrvItemText()).c_str());
    }
    CheckMenuItems();
    Sync();
}

void CKestrowWin32Dlg::CheckMenuItems() {
    // FALSE gets the window's own copy of the menu; TRUE would reset it and lose the added items.
    HMENU menu = GetSystemMenu(dlg_, FALSE);
    if (!menu) return;
    CheckMenuItem(menu, kRobustRateCommand,
                  MF_BYCOMMAND | (core_.RobustRateChosen() ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, kHrvCommand,
                  MF_BYCOMMAND | (core_.HrvChosen() ? MF_CHECKED : MF_UNCHECKED));
}

void CKestrowWin32Dlg::OnCommand(int id, int code) {
    if (code == CBN_EDITCHANGE && id == IDC_BAUD) {
        core_.OnBaudText(GetItemText(dlg_, id));
        return;
    }
    if (code == CBN_SELCHANGE) {
        core_.OnSelChange(id, static_cast<int>(SendDlgItemMessageW(dlg_, id, CB_GETCURSEL, 0, 0)));
        Sync();
        return;
    }
    // BN_CLICKED is 0, the code that Enter's IDOK and Escape's IDCANCEL carry too, so those get
    // past this test.
    if (code != BN_CLICKED) return;
    if (id == IDC_EXIT) {
        DestroyWindow(dlg_);
        return;
    }
    for (const KestrowButton& b : kKestrowButtons)
        if (b.id == id) (core_.*b.handler)();
    for (const KestrowCheckBox& b : kKestrowCheckBoxes)
        if (b.id == id) (core_.*b.handler)(::IsDlgButtonChecked(dlg_, id) == BST_CHECKED);
    // Enter (IDOK) and Escape (IDCANCEL) leave the dialog open.
    Sync();
}

bool CKestrowWin32Dlg::OnSpin(const NMHDR& hdr) {
    if (hdr.code != UDN_DELTAPOS) return false;
    // Only the direction counts: an accelerated step of 5 becomes 1, and -3 becomes -1.
    const int delta = reinterpret_cast<const NMUPDOWN&>(hdr).iDelta > 0 ? 1 : -1;
    for (const KestrowSpin& s : kKestrowSpins)
        if (hdr.idFrom == static_cast<UINT_PTR>(s.id)) (core_.*s.handler)(delta);
    Sync();
    // A dialog procedure answers WM_NOTIFY through this slot; 0 lets the spin's position change.
    // It is set last because messages handled in between could overwrite it.
    SetWindowLongPtrW(dlg_, DWLP_MSGRESULT, 0);
    return true;
}

void CKestrowWin32Dlg::OnDestroy() {
    core_.OnDestroy();
    KillTimer(dlg_, kTickTimer);
    KillTimer(dlg_, kPaceTimer);
    KillTimer(dlg_, kPromptTimer);
    ticking_ = pacing_ = false;
    ended_ = true;
    PostQuitMessage(0);
}

void CKestrowWin32Dlg::Sync() {
    if (ended_) return;
    const bool tick = core_.TimerNeeded();
    // SetTimer on a running timer restarts its period, so calling it at every Sync could put the
    // tick off again and again; only a change acts.
    if (tick != ticking_) {
        ticking_ = tick;
        if (tick)
            SetTimer(dlg_, kTickTimer, CKestrowCore::kTickMs, nullptr);
        else
            KillTimer(dlg_, kTickTimer);
    }
    // Without this, a port opened again soon would stay unwatched until the old pause ran out.
    if (!port_.IsOpen() && pacing_) {
        KillTimer(dlg_, kPaceTimer);
        pacing_ = false;
    }
}

void CKestrowWin32Dlg::OnPortEvent() {
    const int pauseMs = core_.OnCommEvent();
    // A negative pause keeps the port watched; 0 is raised to 1 ms. The port is checked again
    // because it may have closed during the read.
    if (pauseMs >= 0 && port_.IsOpen()) {
        pacing_ = true;
        SetTimer(dlg_, kPaceTimer, static_cast<UINT>(std::max(pauseMs, 1)), nullptr);
    }
    Sync();
}

void CKestrowWin32Dlg::CReadingPrompts::MessageBox(const std::string& text) {
    dlg_.BeginPrompt();
    prompts_.MessageBox(text);
    dlg_.EndPrompt();
}

void CKestrowWin32Dlg::CReadingPrompts::MessageBoxDetail(const std::string& text,
                                                         const std::string& detail) {
    dlg_.BeginPrompt();
    prompts_.MessageBoxDetail(text, detail);
    dlg_.EndPrompt();
}

std::optional<std::string> CKestrowWin32Dlg::CReadingPrompts::AskSavePath(
    const SaveFileRequest& request) {
    dlg_.BeginPrompt();
    std::optional<std::string> path = prompts_.AskSavePath(request);
    dlg_.EndPrompt();
    return path;
}

void CKestrowWin32Dlg::BeginPrompt() {
    // Only the outermost prompt starts the timer: a nested one takes the count from 1 to 2 and
    // back, and the timer stops at 0. The count moves even without a window, so each EndPrompt
    // matches its BeginPrompt.
    if (promptsUp_++ == 0 && dlg_ && !ended_)
        SetTimer(dlg_, kPromptTimer, CKestrowCore::kReadPaceMs, nullptr);
}

void CKestrowWin32Dlg::EndPrompt() {
    if (--promptsUp_ == 0 && dlg_) KillTimer(dlg_, kPromptTimer);
}

// Whatever came meanwhile is read, as the message loop would have read it on the port's wake-up.
void CKestrowWin32Dlg::OnPromptTimer() {
    if (ended_ || !port_.IsOpen()) return;
    const HANDLE input = static_cast<HANDLE>(port_.Notify().Handle());
    // A timeout of 0 tests the handle without blocking. The returned pause is ignored, since this
    // timer's own period paces the reads.
    if (input && WaitForSingleObject(input, 0) == WAIT_OBJECT_0) core_.OnCommEvent();
}

void CKestrowWin32Dlg::CheckDlgButton(int id, bool checked) {
    ::CheckDlgButton(dlg_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CKestrowWin32Dlg::SetDlgItemText(int id, std::string_view text) {
    SetItemText(dlg_, id, text);
}

void CKestrowWin32Dlg::ShowDlgItem(int id, bool show) {
    if (HWND item = GetDlgItem(dlg_, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void CKestrowWin32Dlg::EnableDlgItem(int id, bool enable) {
    if (HWND item = GetDlgItem(dlg_, id)) EnableWindow(item, enable);
}

void CKestrowWin32Dlg::SetCurSel(int id, int index) {
    // An index the list does not have selects none, as CB_SETCURSEL does with -1.
    const auto count = SendDlgItemMessageW(dlg_, id, CB_GETCOUNT, 0, 0);
    // With 5 entries, index 4 is selected and 5 becomes -1. CB_SETCURSEL sends no CBN_SELCHANGE,
    // so the core is not called back.
    SendDlgItemMessageW(dlg_, id, CB_SETCURSEL,
                        static_cast<WPARAM>(index >= 0 && index < count ? index : -1), 0);
}

void CKestrowWin32Dlg::SetSpinRange(int id, int lower, int upper) {
    // UDM_SETRANGE32 takes full 32-bit limits, where UDM_SETRANGE is held to 16 bits.
    SendDlgItemMessageW(dlg_, id, UDM_SETRANGE32, static_cast<WPARAM>(lower),
                        static_cast<LPARAM>(upper));
}

void CKestrowWin32Dlg::SetWindowText(std::string_view caption) {
    SetWindowTextW(dlg_, Wide(caption).c_str());
}

}  // namespace orv
