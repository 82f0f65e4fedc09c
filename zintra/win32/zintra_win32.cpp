#include "zintra/win32/zintra_win32.h"

#include <commctrl.h>
#include <dbt.h>

#include "ui/win32/dialog_win32.h"
#include "zintra/log_file.h"
#include "zintra/zintra_layout.h"

namespace orv {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kReportsMessage = WM_APP + 10;  // the messages waiting may be shown now
constexpr UINT kFlushMessage = WM_APP + 11;    // the strip has handled a key: show its choice
// The strip's key as the core takes it: the navigation keys are the virtual-key codes it knows;
// Tab, Enter and Escape belong to the dialog (0); any other key is "any other key".
int StripKey(WORD vk) {
    // VK_PRIOR to VK_DOWN is the run 0x21 to 0x28, the same values as NavKey, so VK_LEFT (0x25)
    // passes through as kVkLeft.
    if (vk >= VK_PRIOR && vk <= VK_DOWN) return vk;
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) return 0;
    return kVkOther;
}

}  // namespace

// Members are initialised in the order the class declares them, and watchDevices_ has to be read
// before env is moved into core_.
CZintraWin32Dlg::CZintraWin32Dlg(ZintraEnvironment env)
    : CMainDialogWin32(kZintraTextColours),
      watchDevices_(env.watchDevices),
      core_(*this, *this, std::move(env)) {}

CZintraWin32Dlg::~CZintraWin32Dlg() {
    // DestroyWindow delivers WM_DESTROY before it returns, so it is called here in the
    // destructor's body, while core_ and wave_ still exist.
    if (dlg_) DestroyWindow(dlg_);
    if (images_) ImageList_Destroy(images_);
}

INT_PTR CZintraWin32Dlg::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return TRUE;
        case WM_NOTIFY:
            return OnStripNotify(*reinterpret_cast<const NMHDR*>(lp)) ? TRUE : FALSE;
        case WM_TIMER:
            if (wp == kTickTimer) {
                core_.OnTimer();
                SyncTick();
            }
            return TRUE;
        case kReportsMessage:
            core_.ShowReports();
            return TRUE;
        case kFlushMessage:
            core_.Flush();
            return TRUE;
        case WM_DEVICECHANGE:
            OnDeviceChange(wp, lp);
            return TRUE;
        case WM_SIZE:
            PlaceOver(wave_.Hwnd(), IDC_Z_WAVE_FRAME, kWaveViewInsetPx);
            return FALSE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

void CZintraWin32Dlg::OnInitDialog() {
    InitMainDialog(dlg_);
    InitControls(ZintraControls());
    // The strip's pictures at the dialog's scale, side by side in one bitmap on white, which the
    // image list takes as clear.
    const int width = Scale().Px(kDeviceImageWidth), height = Scale().Px(kDeviceImageHeight);
    images_ = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, kDeviceImageCount, 0);
    if (HBITMAP strip = LoadPicture(IDB_Z_SENSORS, Scale(), {width * kDeviceImageCount, height})) {
        ImageList_AddMasked(images_, strip, RGB(255, 255, 255));
        DeleteObject(strip);
    }
    SendMessageW(Strip(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
    // The list spaces its rows for the screen's dots per inch; in a dialog whose font was made
    // smaller to fit the work area a row can be taller than the strip, which would then scroll
    // its one row of sensors.
    RECT room{};
    GetClientRect(Strip(), &room);
    const auto spacing = static_cast<DWORD>(SendMessageW(Strip(), LVM_GETITEMSPACING, FALSE, 0));
    if (HIWORD(spacing) >= room.bottom && room.bottom > 0)
        SendMessageW(Strip(), LVM_SETICONSPACING, 0, MAKELPARAM(LOWORD(spacing), room.bottom - 1));
    wave_.SetPixelScale(Scale());
    wave_.Create(dlg_, ItemRect(dlg_, IDC_Z_WAVE_FRAME), IDC_Z_WAVE_VIEW);
    core_.OnInitDialog();
    ticking_ = SetTimer(dlg_, kTickTimer, CZintraCore::kTickMs, nullptr) != 0;
}

// An idle dialog sets no timer, as kestrow's does: under Wine each tick wakes the dialog thread
// several times (about 180 context switches a second) while nothing can change.
void CZintraWin32Dlg::SyncTick() {
    const bool needed = core_.TimerNeeded();
    if (needed == ticking_ || ended_) return;
    ticking_ = needed;
    if (needed)
        SetTimer(dlg_, kTickTimer, CZintraCore::kTickMs, nullptr);
    else
        KillTimer(dlg_, kTickTimer);
}

void CZintraWin32Dlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    if (id == IDC_Z_EXIT) {
        DestroyWindow(dlg_);
        return;
    }
    // Enter (IDOK) and Escape (IDCANCEL) are in no table and leave the dialog open.
    for (const ZintraButton& b : kZintraButtons)
        if (b.id == id) (core_.*b.handler)();
    for (const ZintraCheckBox& b : kZintraCheckBoxes)
        if (b.id == id) (core_.*b.handler)(::IsDlgButtonChecked(dlg_, id) == BST_CHECKED);
    for (const ZintraLogBox& b : kZintraLogBoxes)
        if (b.id == id) core_.OnLogBox(b.kind);
    SyncTick();
}

bool CZintraWin32Dlg::OnStripNotify(const NMHDR& hdr) {
    if (hdr.idFrom != static_cast<UINT_PTR>(IDC_Z_DEVICE_LIST)) return false;
    if (hdr.code == NM_CLICK) {
        core_.OnStripClick();
        return true;
    }
    if (hdr.code == LVN_KEYDOWN) {
        // The list sends this before it acts on the key, so the core still sees the old selection.
        // A code of 0 leaves the key to the dialog.
        if (const int vk = StripKey(reinterpret_cast<const NMLVKEYDOWN&>(hdr).wVKey)) {
            core_.OnStripKey(vk);
            // Shown once the list has moved its selection for the key.
            PostMessageW(dlg_, kFlushMessage, 0, 0);
        }
        return true;
    }
    return false;
}

// Serial ports coming and going are announced to every top-level window.
void CZintraWin32Dlg::OnDeviceChange(WPARAM event, LPARAM data) {
    // Some device events, such as DBT_DEVNODES_CHANGED, carry no data.
    if (!watchDevices_ || data == 0) return;
    // Tested before the cast below, because what data points to depends on the event.
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    if (reinterpret_cast<const DEV_BROADCAST_HDR*>(data)->dbch_devicetype != DBT_DEVTYP_PORT)
        return;
    core_.OnDeviceChange(event == DBT_DEVICEARRIVAL);
}

void CZintraWin32Dlg::OnDestroy() {
    KillTimer(dlg_, kTickTimer);
    ticking_ = false;
    core_.ShutDown();
    ended_ = true;
    PostQuitMessage(0);
}

HWND CZintraWin32Dlg::Strip() const { return GetDlgItem(dlg_, IDC_Z_DEVICE_LIST); }

int CZintraWin32Dlg::StripCount() const {
    return static_cast<int>(SendMessageW(Strip(), LVM_GETITEMCOUNT, 0, 0));
}

std::string CZintraWin32Dlg::StripText(int row) const {
    // Wide enough for a whole DeviceItem text: its 63 bytes of UTF-8 never become more than 63
    // UTF-16 units, plus the terminator.
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(Strip(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return Utf8(text);
}

void CZintraWin32Dlg::SetDlgItemText(int id, std::string_view text) { SetItemText(dlg_, id, text); }

std::string CZintraWin32Dlg::GetDlgItemText(int id) const { return GetItemText(dlg_, id); }

void CZintraWin32Dlg::EnableDlgItem(int id, bool enable) {
    if (HWND item = GetDlgItem(dlg_, id)) EnableWindow(item, enable);
}

void CZintraWin32Dlg::CheckDlgButton(int id, bool checked) {
    ::CheckDlgButton(dlg_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CZintraWin32Dlg::SetPortNames(const std::vector<std::string>& names) {
    HWND ports = GetDlgItem(dlg_, IDC_Z_PORT);
    SendMessageW(ports, CB_RESETCONTENT, 0, 0);
    // SendMessageW returns only after the combo box has taken the string, so the temporary from
    // Wide lives long enough.
    for (const std::string& name : names)
        SendMessageW(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
}

int CZintraWin32Dlg::GetPortSel() const {
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
    return static_cast<int>(SendDlgItemMessageW(dlg_, IDC_Z_PORT, CB_GETCURSEL, 0, 0));
}

void CZintraWin32Dlg::SetPortSel(int index) {
    // An index outside the list clears the selection: with 3 ports, 3 becomes -1.
    const auto count = SendDlgItemMessageW(dlg_, IDC_Z_PORT, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageW(dlg_, IDC_Z_PORT, CB_SETCURSEL,
                        static_cast<WPARAM>(index >= 0 && index < count ? index : -1), 0);
}

void CZintraWin32Dlg::InsertStripItem(int row, const DeviceItem& item) {
    // pszText is a pointer to non-const, hence a named string with writable data.
    std::wstring text = Wide(item.text);
    LVITEMW li{};
    li.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    li.iItem = row;
    li.pszText = text.data();
    li.iImage = item.image;
    li.lParam = item.addr;
    SendMessageW(Strip(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&li));
}

void CZintraWin32Dlg::DeleteStripItem(int row) {
    SendMessageW(Strip(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void CZintraWin32Dlg::SetStripText(int row, std::string_view text) {
    std::wstring wide = Wide(text);
    LVITEMW li{};
    // This message takes the row from wParam and only the subitem and text from the structure,
    // unlike LVM_SETITEMW, which reads iItem.
    li.iSubItem = 0;
    li.pszText = wide.data();
    SendMessageW(Strip(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&li));
}

void CZintraWin32Dlg::SetStripImage(int row, int image) {
    LVITEMW li{};
    li.mask = LVIF_IMAGE;
    li.iItem = row;
    li.iImage = image;
    SendMessageW(Strip(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&li));
}

void CZintraWin32Dlg::SelectStripItem(int row) {
    LVITEMW li{};
    // Only the bits in the mask change. The focus moves with the selection, so the next arrow key
    // starts from this row.
    li.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    li.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Strip(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&li));
    SendMessageW(Strip(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

int CZintraWin32Dlg::SelectedStripRow() const {
    // Searching from -1 includes row 0; the result is -1 when no row is selected.
    return static_cast<int>(
        SendMessageW(Strip(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// A box runs its own message loop, in which the tick goes on: the boxes come up from a message
// of their own.
void CZintraWin32Dlg::PostReports() { PostMessageW(dlg_, kReportsMessage, 0, 0); }

}  // namespace orv
