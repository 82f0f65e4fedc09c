/*
 * Builds a main dialog from its template and runs it, with the text, picture, icon and prompt
 * helpers it needs. Create fits the template's font to the work area and fixes the scale before
 * the window exists, because WM_INITDIALOG arrives inside the creating call and InitControls
 * already draws pictures at that scale. From then on Pump waits and dispatches, and DlgProc
 * answers the shared messages and passes the others to the derived dialog's Handle. Text is UTF-8
 * inside the program and becomes UTF-16 at the calls to Windows. Scaled pictures belong to the
 * dialog object from ShowPictures until WM_DESTROY.
 */
#include "ui/win32/dialog_win32.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/texts.h"
#include "ui/dialog_units.h"

namespace orv {

// Converts in two calls: the first only measures, the second fills a string of exactly that
// length. A two-byte "é" gives n = 1. Empty input returns early because MultiByteToWideChar treats
// a length of 0 as an error.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Measures first and then converts, as Wide does. The length is passed explicitly, so no
// terminating NUL is counted or written into the result.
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
    // One character more than the text length, since GetWindowTextW counts the terminating NUL in
    // the buffer size and would otherwise cut off the last letter.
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
        if (c.kind != ControlKind::DropList && c.kind != ControlKind::DropCombo) continue;
        HWND combo = GetDlgItem(dlg, c.id);
        if (!combo) continue;
        // The list is translated as one text and split afterwards, so a translation has to keep
        // the separators and the order of the items; code that goes by an item's index relies on
        // that.
        ControlEntry translated = c;
        translated.text = Tr(c.text);
        for (std::string_view entry : ListEntries(translated)) {
            const std::wstring item = Wide(entry);
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
}

namespace {

std::string WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int n = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return Utf8(text);
}

void TranslateText(HWND window) {
    const std::string text = WindowText(window);
    if (text.empty()) return;
    const std::string_view shown = Tr(std::string_view(text));
    // A text that Tr returns unchanged is not set again, which spares the window a needless
    // repaint.
    if (shown != text) SetWindowTextW(window, Wide(shown).c_str());
}

}  // namespace

void TranslateWindowTexts(HWND window) {
    if (!TextsTranslated()) return;
    TranslateText(window);
    // Only the window's own children: a combo's or list's inner windows hold data, not labels.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // A longer class name is cut to 15 characters, which cannot equal either of the two short
        // names compared below.
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (lstrcmpiW(cls, L"Static") == 0 || lstrcmpiW(cls, L"Button") == 0) TranslateText(child);
    }
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    // Without a screen DC, or with a resolution of 0, the design resolution stands in, so callers
    // can count on a positive value.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

RECT WorkArea() {
    RECT r{};
    // If the query fails or gives a rectangle without width, the whole primary screen serves as
    // the work area.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || r.right <= r.left)
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

namespace {

HBITMAP LoadBitmapNamed(const wchar_t* name) {
    return static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HBITMAP LoadVariant(int bitmap, bool english, bool doubled) {
    // The plain single-sized picture is a resource known by number; the other forms are found by
    // the name PictureVariantName makes.
    if (!english && !doubled) return LoadBitmapNamed(MAKEINTRESOURCEW(bitmap));
    return LoadBitmapNamed(Wide(PictureVariantName(bitmap, english, doubled)).c_str());
}

PixelSize BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

// A 24-bit copy of `source` at `size`, averaged (HALFTONE) rather than sampled, so lines and
// letters stay smooth.
HBITMAP Resampled(HBITMAP source, PixelSize size) {
    const PixelSize from = BitmapSize(source);
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down.
    bi.bmiHeader = {
        sizeof(BITMAPINFOHEADER), size.width, -size.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP out = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (out) {
        HGDIOBJ oldSrc = SelectObject(src, source), oldDst = SelectObject(dst, out);
        SetStretchBltMode(dst, HALFTONE);
        // HALFTONE needs the brush origin set after the mode is chosen, or its brush pattern may
        // be misaligned.
        SetBrushOrgEx(dst, 0, 0, nullptr);
        StretchBlt(dst, 0, 0, size.width, size.height, src, 0, 0, from.width, from.height, SRCCOPY);
        // Both bitmaps leave their DCs before these are deleted: GDI does not delete a bitmap that
        // is still selected, and LoadPicture deletes the source right after this call.
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
    }
    DeleteDC(src);
    DeleteDC(dst);
    return out;
}

}  // namespace

HBITMAP LoadPicture(int bitmap, const UiScale& scale, PixelSize size) {
    // The forms there may be, best first: English before the plain one, double before single.
    HBITMAP source = nullptr;
    bool doubled = false;
    for (const bool english : {true, false}) {
        if (english && !TextsTranslated()) continue;
        for (const bool twice : {true, false}) {
            // The first form found ends the search, as all later rounds are skipped and doubled
            // keeps describing that form. With translated texts and a scale above one the order is
            // English double, English single, plain double, plain single.
            if (source || (twice && !scale.AboveOne())) continue;
            source = LoadVariant(bitmap, english, twice);
            doubled = twice;
        }
    }
    if (!source) return nullptr;
    const PixelSize own = BitmapSize(source);
    if (size.width <= 0 || size.height <= 0) {
        // A doubled form counts at half its pixels. One 200 pixels wide stands for 100, so at a
        // scale of 1.5 the target is 150, reduced from 200 instead of enlarged from 100.
        const int divisor = doubled ? 2 : 1;
        size = {scale.Px(own.width / divisor), scale.Px(own.height / divisor)};
    }
    // Already the right size: the loaded bitmap itself goes to the caller, without a resampling
    // pass.
    if (size.width == own.width && size.height == own.height) return source;
    HBITMAP out = Resampled(source, size);
    DeleteObject(source);
    return out;
}

void InitCommonControlClasses() {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX),
                                   ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
}

void InitMainDialog(HWND dlg) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    wchar_t about[128] = {};
    // LoadStringW returns 0 for a missing or empty string, and the menu then stays as it is,
    // without even the separator.
    if (LoadStringW(inst, kAboutStringId, about, 128) > 0) {
        if (HMENU menu = GetSystemMenu(dlg, FALSE)) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kAboutCommand, Wide(Tr(Utf8(about))).c_str());
        }
    }
    // Loaded twice at the system's two icon sizes, so that Windows need not stretch one image for
    // both uses.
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

// Closes on OK and on Cancel; the dialog manager also sends IDCANCEL for the Escape key.
INT_PTR CALLBACK AboutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        TranslateWindowTexts(dlg);
        return TRUE;
    }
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
    // Tested before BeginPaint, which validates the update region: after a false result the caller
    // must still find the area to paint.
    if (!IsIconic(dlg)) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    SendMessageW(dlg, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT r{};
    GetClientRect(dlg, &r);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    auto* icon = reinterpret_cast<HICON>(SendMessageW(dlg, WM_GETICON, ICON_BIG, 0));
    // Half of the space left over, rounded up: a client area 37 wide with an icon of 32 gives (37
    // - 32 + 1) / 2 = 3.
    if (icon) DrawIcon(dc, (r.right - r.left - cx + 1) / 2, (r.bottom - r.top - cy + 1) / 2, icon);
    EndPaint(dlg, &ps);
    return true;
}

INT_PTR StaticColor(HDC dc, HWND control, std::span<const TextColour> colors) {
    const int id = GetDlgCtrlID(control);
    for (const TextColour& c : colors) {
        if (c.id != id) continue;
        SetTextColor(dc, RGB(c.red, c.green, c.blue));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // A system colour brush belongs to Windows, so nobody has to delete it.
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
    // Passing the rectangle as two points converts both corners from screen to client coordinates
    // in one call.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

namespace {

// The size of the template's dialog window at `points`, measured as the dialog manager lays it
// out: the font's average letter width and height are its dialog units.
PixelSize OuterSize(const TemplateFont& f, int points, int dpi) {
    const std::wstring face(f.face.begin(), f.face.end());
    // A negative height asks for the character height without internal leading, as point sizes are
    // meant. 10 points at 96 dpi give 960 / 72, rounded to 13 pixels.
    HFONT font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, f.weight, f.italic, FALSE, FALSE,
                             static_cast<DWORD>(f.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(screen, &tm);
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    // 52 is the number of letters in kLetters; AverageLetterWidth turns their total width into the
    // horizontal base unit.
    GetTextExtentPoint32W(screen, kLetters, 52, &letters);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    const DialogRect px = DialogToPixels({0, 0, f.widthDu, f.heightDu},
                                         {AverageLetterWidth(letters.cx), tm.tmHeight});
    RECT r{0, 0, px.right, px.bottom};
    // The template gives the client area; the frame and caption are added here, since the whole
    // window has to fit on the screen.
    AdjustWindowRectEx(&r, f.style, FALSE, f.exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

// Moves the window the least that puts it inside the work area (its top left corner first when
// it is larger).
void KeepInWorkArea(HWND window) {
    const RECT work = WorkArea();
    RECT r{};
    GetWindowRect(window, &r);
    LONG left = r.left, top = r.top;
    // Right and bottom are corrected first, and left and top have the last word. With a work area
    // from 0 to 1000, a window from 300 to 1100 moves to 200, while one from 0 to 1200 would go to
    // -200 and is brought back to 0.
    if (r.right > work.right) left -= r.right - work.right;
    if (r.bottom > work.bottom) top -= r.bottom - work.bottom;
    left = std::max(left, work.left);
    top = std::max(top, work.top);
    if (left != r.left || top != r.top)
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool CMainDialogWin32::Create() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(inst, MAKEINTRESOURCEW(kMainDialogId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(inst, found) : nullptr;
    const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data) return false;
    // A copy whose font size can be changed; vector storage is aligned as a template must be.
    std::vector<std::uint8_t> bytes(data, data + SizeofResource(inst, found));
    const int dpi = ScreenDpi();
    int points = kDesignPoints;
    // If the font cannot be read from the template, the dialog is created from the unchanged copy
    // and scale_ keeps its initial value.
    if (const auto font = ReadTemplateFont(bytes)) {
        const RECT work = WorkArea();
        // Each size tried is measured by OuterSize with a real font, because letter widths do not
        // grow evenly with the point size.
        points =
            FittingPointSize(font->points, dpi, {work.right - work.left, work.bottom - work.top},
                             [&](int p) { return OuterSize(*font, p, dpi); });
        // The template stores the point size as a 16-bit word, low byte first: 10 becomes the
        // bytes 10 and 0.
        bytes[font->pointsOffset] = static_cast<std::uint8_t>(points & 0xFF);
        bytes[font->pointsOffset + 1] = static_cast<std::uint8_t>(points >> 8);
        // The pictures and the wave view are drawn for the template's own size at 96 dpi.
        scale_ = UiScale{points * dpi, font->points * kDesignDpi};
    }
    // DlgProc receives this object as the parameter of WM_INITDIALOG, which is handled before the
    // call returns. The template bytes are needed only during the call.
    dlg_ = CreateDialogIndirectParamW(inst, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                      nullptr, &DlgProc, reinterpret_cast<LPARAM>(this));
    if (!dlg_) return false;
    // Moved while still hidden, so the user does not see the window jump.
    KeepInWorkArea(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    return true;
}

// To be called from WM_INITDIALOG or later: dlg_ must be set, which DlgProc does before it calls
// Handle.
void CMainDialogWin32::InitControls(std::span<const ControlEntry> controls) {
    TranslateWindowTexts(dlg_);
    FillCombos(dlg_, controls);
    ShowPictures(controls);
}

// The template's controls are the dialog's children in table order; a picture's control is
// found by its place, since banners and logos share the id 0 or -1 with other statics.
void CMainDialogWin32::ShowPictures(std::span<const ControlEntry> controls) {
    // At the original size and in the original language the pictures loaded by the template are
    // already the right ones.
    if (scale_.IsOne() && !TextsTranslated()) return;
    HWND child = GetWindow(dlg_, GW_CHILD);
    for (const ControlEntry& c : controls) {
        // The template gives every control the table leaves unaddressed the id -1.
        const WORD id = static_cast<WORD>(c.id > 0 ? c.id : -1);
        // Ids are compared as 16-bit words, so -1 matches 65535. At the first mismatch the walk
        // stops instead of skipping, because table and children are then out of step and later
        // pictures could land on the wrong controls.
        if (!child || static_cast<WORD>(GetDlgCtrlID(child)) != id) return;
        if (c.bitmap > 0) {
            // When no form of the picture loads, the control keeps the one from the template.
            if (HBITMAP picture = LoadPicture(c.bitmap, scale_)) {
                auto old = reinterpret_cast<HBITMAP>(SendMessageW(
                    child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
                // The one the control loaded from the template is now nobody's.
                if (old && old != picture) DeleteObject(old);
                pictures_.emplace_back(child, picture);
            }
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

void CMainDialogWin32::ReleasePictures() {
    for (const auto& [control, picture] : pictures_) {
        // The control lets go of the bitmap before it is deleted. Clearing the list afterwards
        // makes a second call harmless.
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(picture);
    }
    pictures_.clear();
}

// One round of the loop. A timeout also returns true, with no message to handle; once WM_QUIT was
// taken, every later call returns false at once.
bool CMainDialogWin32::Pump(DWORD timeoutMs) {
    if (ended_) return false;
    HANDLE wake = WaitHandle();
    // MWMO_INPUTAVAILABLE also wakes the wait for messages that were seen earlier but left in the
    // queue.
    const DWORD r = MsgWaitForMultipleObjectsEx(wake ? 1 : 0, wake ? &wake : nullptr, timeoutMs,
                                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The test of wake matters: with no handle to wait on, WAIT_OBJECT_0 means that a message
    // came. After a signal the queue is left for the next round.
    if (wake && r == WAIT_OBJECT_0) {
        OnWaitHandle();
        return true;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ended_ = true;
            return false;
        }
        // IsDialogMessageW handles Tab, Enter and Escape and dispatches what it accepts, so such a
        // message must not be dispatched again.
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
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet.
    if (!self) return FALSE;
    switch (msg) {
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a system command itself, so they are masked off:
            // 0x12 counts as command 16.
            if ((wp & 0xFFF0) != kAboutCommand) break;
            ShowAboutBox(dlg);
            return TRUE;
        case WM_PAINT:
            if (PaintMinimised(dlg)) return TRUE;
            break;
        case WM_QUERYDRAGICON:
            // This message and WM_CTLCOLORSTATIC are among the few whose answer a dialog procedure
            // returns directly, not through DWLP_MSGRESULT.
            return static_cast<INT_PTR>(SendMessageW(dlg, WM_GETICON, ICON_BIG, 0));
        case WM_CTLCOLORSTATIC:
            return StaticColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp),
                               self->colors_);
        case WM_CLOSE:
            // The dialog is modeless, so it is destroyed; EndDialog is for modal ones.
            DestroyWindow(dlg);
            return TRUE;
        case WM_DESTROY:
            // Before the controls go, so none is left showing a deleted picture.
            self->ReleasePictures();
            break;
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
    // While minimised the dialog has no useful layout to measure, so the child keeps its place.
    if (!child || IsIconic(dlg_)) return;
    const RECT r = ItemRect(dlg_, frameId);
    const int px = scale_.Px(inset);
    // The inset comes off both sides: 2 design pixels at a scale of 1.5 are 3, so a frame 100 wide
    // leaves 94.
    MoveWindow(child, r.left + px, r.top + px, r.right - r.left - 2 * px, r.bottom - r.top - 2 * px,
               TRUE);
}

void CWin32Prompts::MessageBox(const std::string& text) {
    MessageBoxW(owner_, Wide(Tr(std::string_view(text))).c_str(), caption_.c_str(), MB_OK);
}

void CWin32Prompts::MessageBoxDetail(const std::string& text, const std::string& detail) {
    // Translated on its own first, because MessageBox would otherwise look up text and detail
    // joined as one.
    const std::string shown(Tr(std::string_view(text)));
    MessageBox(detail.empty() ? shown : shown + "\n\n" + detail);
}

std::optional<std::string> CWin32Prompts::AskSavePath(const SaveFileRequest& request) {
    // The description|pattern|... text becomes the system's NUL-separated list.
    std::wstring filter = Wide(request.filter);
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    // The list must end in two NULs: this one and the terminator c_str() adds. "Text|*.txt"
    // becomes Text, NUL, *.txt, NUL, NUL.
    filter.push_back(L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    const std::wstring name = Wide(request.defaultName);
    // At most 32767 characters are copied, so the last NUL stays in place even for an overlong
    // name.
    name.copy(path.data(), path.size() - 1);
    const std::wstring title = Wide(Tr(std::string_view(request.title)));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;  // the save dialog has no owner window
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | (request.overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    // Cancelling and a failure of the dialog both come back as no path.
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    return Utf8(path.data());
}

}  // namespace orv
