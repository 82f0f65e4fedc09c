#include "kestrow/win32/kestrow_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "platform/texts.h"
#include "ui/win32/dialog_win32.h"

namespace orv {
namespace {

constexpr UINT_PTR kTickTimer = 1;  // the dialog's 50 ms timer
constexpr UINT_PTR kPaceTimer = 2;  // the pause between two reads of the port
constexpr TextColor kColors[] = {{IDC_HINT, RGB(0, 0, 255)}, {IDC_INSTRUCTIONS, RGB(255, 0, 0)}};

}  // namespace

CKestrowWin32Dlg::CKestrowWin32Dlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths,
                                   std::function<HANDLE()> portWake)
    : CMainDialogWin32(kColors),
      port_(port),
      portWake_(std::move(portWake)),
      core_(KestrowParts{*this, *this, port, prompts, std::move(paths)}) {}

CKestrowWin32Dlg::~CKestrowWin32Dlg() {
    if (dlg_) DestroyWindow(dlg_);
}

HANDLE CKestrowWin32Dlg::WaitHandle() const {
    return port_.IsOpen() && !pacing_ ? WakeHandle() : nullptr;
}

INT_PTR CKestrowWin32Dlg::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return TRUE;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
            if (hdr->code == UDN_DELTAPOS) {
                const int delta = reinterpret_cast<const NMUPDOWN*>(lp)->iDelta > 0 ? 1 : -1;
                if (hdr->idFrom == IDC_GAIN_SPIN) core_.OnGainSpin(delta);
                if (hdr->idFrom == IDC_BASELINE_SPIN) core_.OnBaselineSpin(delta);
                Sync();
                SetWindowLongPtrW(dlg_, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            return FALSE;
        }
        case WM_TIMER:
            if (wp == kTickTimer) core_.OnTimer();
            if (wp == kPaceTimer) {
                KillTimer(dlg_, kPaceTimer);
                pacing_ = false;
                // With a wake-up handle the port is watched again; without one, this is the read.
                if (port_.IsOpen() && !WakeHandle()) OnPortEvent();
            }
            Sync();
            return TRUE;
        case WM_SYSCOMMAND:
            // The shell answers About; the robust pulse rate item is this dialog's.
            if ((wp & 0xFFF0) != kRobustRateCommand) return FALSE;
            core_.OnRobustRate(!core_.RobustRateChosen());
            CheckRobustRateItem();
            return TRUE;
        case WM_SIZE:
            PlaceOver(wave_.Hwnd(), IDC_WAVE_FRAME, 2);
            return FALSE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

void CKestrowWin32Dlg::OnInitDialog() {
    InitMainDialog(dlg_);
    FillCombos(dlg_, KestrowControls());
    wave_.Create(dlg_, ItemRect(dlg_, IDC_WAVE_FRAME), IDC_WAVE_VIEW);
    core_.OnInitDialog();
    // After About: the checkable robust pulse rate, checked as the settings file says.
    if (HMENU menu = GetSystemMenu(dlg_, FALSE))
        AppendMenuW(menu, MF_STRING, kRobustRateCommand, Wide(Tr(kMenuRobustRate)).c_str());
    CheckRobustRateItem();
    Sync();
}

void CKestrowWin32Dlg::CheckRobustRateItem() {
    if (HMENU menu = GetSystemMenu(dlg_, FALSE))
        CheckMenuItem(menu, kRobustRateCommand,
                      MF_BYCOMMAND | (core_.RobustRateChosen() ? MF_CHECKED : MF_UNCHECKED));
}

void CKestrowWin32Dlg::OnCommand(int id, int code) {
    if (code == CBN_SELCHANGE) {
        core_.OnSelChange(id);
        Sync();
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
        case IDC_OPEN:
            core_.OnOpenClose();
            break;
        case IDC_SERIAL_BTN:
            core_.OnSerialNo();
            break;
        case IDC_START:
            core_.OnStart();
            break;
        case IDC_STOP:
            core_.OnStop();
            break;
        case IDC_RECORD:
            core_.OnRecord();
            break;
        case IDC_EXIT:
            DestroyWindow(dlg_);
            return;
        default:
            return;  // Enter (IDOK) and Escape (IDCANCEL) leave the dialog open
    }
    Sync();
}

void CKestrowWin32Dlg::OnDestroy() {
    core_.OnDestroy();
    KillTimer(dlg_, kTickTimer);
    KillTimer(dlg_, kPaceTimer);
    ticking_ = pacing_ = false;
    ended_ = true;
    PostQuitMessage(0);
}

void CKestrowWin32Dlg::Sync() {
    if (ended_) return;
    const bool tick = core_.TimerNeeded();
    if (tick != ticking_) {
        ticking_ = tick;
        if (tick)
            SetTimer(dlg_, kTickTimer, 50, nullptr);
        else
            KillTimer(dlg_, kTickTimer);
    }
    if (!port_.IsOpen()) {
        if (pacing_) KillTimer(dlg_, kPaceTimer);
        pacing_ = false;
    } else if (!pacing_ && !WakeHandle()) {
        pacing_ = true;
        SetTimer(dlg_, kPaceTimer, CKestrowCore::kReadPaceMs, nullptr);
    }
}

void CKestrowWin32Dlg::OnPortEvent() {
    const int pauseMs = core_.OnCommEvent();
    if (pauseMs >= 0 && port_.IsOpen()) {
        pacing_ = true;
        SetTimer(dlg_, kPaceTimer, static_cast<UINT>(std::max(pauseMs, 1)), nullptr);
    }
    Sync();
}

bool CKestrowWin32Dlg::IsDlgButtonChecked(int id) const {
    return ::IsDlgButtonChecked(dlg_, id) == BST_CHECKED;
}

void CKestrowWin32Dlg::CheckDlgButton(int id, bool checked) {
    ::CheckDlgButton(dlg_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CKestrowWin32Dlg::SetDlgItemText(int id, std::string_view text) {
    SetItemText(dlg_, id, text);
}

std::string CKestrowWin32Dlg::GetDlgItemText(int id) const { return GetItemText(dlg_, id); }

void CKestrowWin32Dlg::ShowDlgItem(int id, bool show) {
    if (HWND item = GetDlgItem(dlg_, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

bool CKestrowWin32Dlg::IsDlgItemVisible(int id) const {
    HWND item = GetDlgItem(dlg_, id);
    return item && IsWindowVisible(item);
}

void CKestrowWin32Dlg::EnableDlgItem(int id, bool enable) {
    if (HWND item = GetDlgItem(dlg_, id)) EnableWindow(item, enable);
}

int CKestrowWin32Dlg::GetCurSel(int id) const {
    return static_cast<int>(SendDlgItemMessageW(dlg_, id, CB_GETCURSEL, 0, 0));
}

int CKestrowWin32Dlg::GetCount(int id) const {
    const auto n = SendDlgItemMessageW(dlg_, id, CB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : static_cast<int>(n);
}

void CKestrowWin32Dlg::SetCurSel(int id, int index) {
    // An index the list does not have selects none, as CB_SETCURSEL does with -1.
    const int count = GetCount(id);
    SendDlgItemMessageW(dlg_, id, CB_SETCURSEL,
                        static_cast<WPARAM>(index >= 0 && index < count ? index : -1), 0);
}

void CKestrowWin32Dlg::SetSpinRange(int id, int lower, int upper) {
    SendDlgItemMessageW(dlg_, id, UDM_SETRANGE32, static_cast<WPARAM>(lower),
                        static_cast<LPARAM>(upper));
}

void CKestrowWin32Dlg::SetWindowText(std::string_view caption) {
    SetWindowTextW(dlg_, Wide(caption).c_str());
}

}  // namespace orv
