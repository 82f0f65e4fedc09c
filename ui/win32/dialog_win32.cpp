/*
 * Gives the main dialogs their text conversion, control helpers, window procedure and prompts on
 * plain Win32 calls. Text is UTF-8 in the program and becomes UTF-16 just at the W calls.
 * CMainDialogWin32::Create passes the object through the dialog's creation parameter, DlgProc
 * stores it in the window, and from then on messages are either answered there or handed to the
 * derived dialog's Handle. Pump drives this from outside, one round per call, until WM_QUIT sets
 * ended_.
 */
#include "ui/win32/dialog_win32.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

namespace orv {

// Converts in two passes: the first call measures, the second fills. The length is passed
// explicitly, so no terminator is counted and embedded NULs survive. "é" is two bytes in and one
// wchar_t out. Empty input returns early because the API treats a length of 0 as an error.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The reverse of Wide with the same two passes; "€" is one unit in and three bytes out.
std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string GetItemText(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    if (!item) return {};
    // One extra place for the terminator GetWindowTextW writes. The reported length may exceed the
    // real one, so the text is cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    const int n = GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return Utf8(text);
}

void SetItemText(HWND dlg, int id, std::string_view utf8) {
    SetDlgItemTextW(dlg, id, Wide(utf8).c_str());
}

void FillCombos(HWND dlg, std::span<const ControlEntry> controls) {
    for (const ControlEntry& c : controls) {
        // Other kinds of control have no list, and CB_ADDSTRING would mean nothing to them.
        if (c.kind != ControlKind::DropList && c.kind != ControlKind::DropCombo) continue;
        HWND combo = GetDlgItem(dlg, c.id);
        if (!combo) continue;
        for (std::string_view entry : ListEntries(c)) {
            const std::wstring item = Wide(entry);
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
}

void InitCommonControlClasses() {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX),
                                   ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
}

void InitMainDialog(HWND dlg) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    wchar_t about[128] = {};
    // LoadStringW returns 0 for a missing or empty string, and the menu then stays as it was.
    if (LoadStringW(inst, kAboutStringId, about, 128) > 0) {
        // FALSE asks for this window's own copy of the system menu, which may be changed; TRUE
        // would reset it.
        if (HMENU menu = GetSystemMenu(dlg, FALSE)) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kAboutCommand, about);
        }
    }
    // Both sizes are loaded separately so that neither is scaled from the other. PaintMinimised
    // later gets the big one back through WM_GETICON.
    auto* big =
        static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    auto* small = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageW(dlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(dlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

namespace {

INT_PTR CALLBACK AboutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void ShowAboutBox(HWND owner) {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAboutDialogId), owner, &AboutProc,
                    0);
}

bool PaintMinimised(HWND dlg) {
    if (!IsIconic(dlg)) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    // Lets the window paint its background behind the icon first, as the icon may have transparent
    // parts.
    SendMessageW(dlg, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT r{};
    GetClientRect(dlg, &r);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    auto* icon = reinterpret_cast<HICON>(SendMessageW(dlg, WM_GETICON, ICON_BIG, 0));
    // Centres with rounding: a client width of 36 and an icon width of 32 give (36 - 32 + 1) / 2 =
    // 2.
    if (icon) DrawIcon(dc, (r.right - r.left - cx + 1) / 2, (r.bottom - r.top - cy + 1) / 2, icon);
    EndPaint(dlg, &ps);
    return true;
}

INT_PTR StaticColor(HDC dc, HWND control, std::span<const TextColour> colors) {
    const int id = GetDlgCtrlID(control);
    // The first entry with the control's id wins.
    for (const TextColour& c : colors) {
        if (c.id != id) continue;
        SetTextColor(dc, RGB(c.red, c.green, c.blue));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // A system colour brush belongs to the system and must not be deleted. Dialog procedures
        // return the brush itself for this message, not TRUE.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return FALSE;
}

RECT ItemRect(HWND dlg, int id) {
    RECT r{};
    HWND item = GetDlgItem(dlg, id);
    if (!item) {
        GetClientRect(dlg, &r);
        return r;
    }
    GetWindowRect(item, &r);
    // A RECT is laid out as two POINTs, so both corners are mapped from the screen (null) to the
    // dialog in one call.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool CMainDialogWin32::Create() {
    // WM_INITDIALOG reaches Handle before this call returns; DlgProc has set dlg_ by then.
    dlg_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMainDialogId), nullptr,
                              &DlgProc, reinterpret_cast<LPARAM>(this));
    if (!dlg_) return false;
    ShowWindow(dlg_, SW_SHOW);
    return true;
}

bool CMainDialogWin32::Pump(DWORD timeoutMs) {
    if (ended_) return false;
    HANDLE wake = WaitHandle();
    // MWMO_INPUTAVAILABLE also returns for input that an earlier peek saw but left in the queue;
    // without it the wait could sleep on top of waiting messages.
    const DWORD r = MsgWaitForMultipleObjectsEx(wake ? 1 : 0, wake ? &wake : nullptr, timeoutMs,
                                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Without a wake handle the count is 0 and WAIT_OBJECT_0 means a message, hence the test of
    // wake. A signalled handle takes this round for itself; messages wait for the next call.
    if (wake && r == WAIT_OBJECT_0) {
        OnWaitHandle();
        return true;
    }
    MSG msg;
    // Empties the queue; after a timeout there is nothing to take and the round still returns
    // true.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ended_ = true;
            return false;
        }
        // IsDialogMessageW has already dispatched what it accepts, such as Tab and Enter, so
        // dispatching again would handle it twice. dlg_ may become null within this loop when a
        // message destroys the window.
        if (dlg_ && IsDialogMessageW(dlg_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

INT_PTR CALLBACK CMainDialogWin32::DlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        reinterpret_cast<CMainDialogWin32*>(lp)->dlg_ = dlg;
    }
    auto* self = reinterpret_cast<CMainDialogWin32*>(GetWindowLongPtrW(dlg, DWLP_USER));
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet.
    if (!self) return FALSE;
    switch (msg) {
        case WM_SYSCOMMAND:
            // The system uses the low four bits of the command itself, so they are masked off:
            // 0x13 & 0xFFF0 is 0x10, the About command 16. Other commands go on to Handle.
            if ((wp & 0xFFF0) != kAboutCommand) break;
            ShowAboutBox(dlg);
            return TRUE;
        case WM_PAINT:
            if (PaintMinimised(dlg)) return TRUE;
            break;
        case WM_QUERYDRAGICON:
            // Like the colour messages, this one takes its result directly as the return value.
            return static_cast<INT_PTR>(SendMessageW(dlg, WM_GETICON, ICON_BIG, 0));
        case WM_CTLCOLORSTATIC:
            return StaticColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp),
                               self->colors_);
        case WM_CLOSE:
            DestroyWindow(dlg);
            return TRUE;
        case WM_NCDESTROY:
            // The last message: the object no longer has a window.
            SetWindowLongPtrW(dlg, DWLP_USER, 0);
            self->dlg_ = nullptr;
            return FALSE;
        default:
            break;
    }
    return self->Handle(msg, wp, lp);
}

void CMainDialogWin32::PlaceOver(HWND child, int frameId, int inset) const {
    // A minimised dialog has no useful client area to place the child in.
    if (!child || IsIconic(dlg_)) return;
    const RECT r = ItemRect(dlg_, frameId);
    // The inset comes off twice in each dimension: a frame at (10, 20) of 100 x 50 with inset 2
    // puts the child at (12, 22) with 96 x 46.
    MoveWindow(child, r.left + inset, r.top + inset, r.right - r.left - 2 * inset,
               r.bottom - r.top - 2 * inset, TRUE);
}

void CWin32Prompts::MessageBox(const std::string& text) {
    MessageBoxW(owner_, Wide(text).c_str(), caption_.c_str(), MB_OK);
}

std::optional<std::string> CWin32Prompts::AskSavePath(const SaveFileRequest& request) {
    // The description|pattern|... text becomes the system's NUL-separated list.
    std::wstring filter = Wide(request.filter);
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    // The list must end in two NULs: this one ends the last pattern and c_str() supplies the
    // second. "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL.
    filter.push_back(L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    const std::wstring name = Wide(request.defaultName);
    // Copies at most size - 1 characters, so the zero-filled buffer stays terminated. The system
    // reads the suggested name from this buffer and writes the chosen path back into it.
    name.copy(path.data(), path.size() - 1);
    const std::wstring title = Wide(request.title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;  // the save dialog has no owner window
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | (request.overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    // Cancelling and a failed dialog look the same to the caller: no path.
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    return Utf8(path.data());
}

}  // namespace orv
