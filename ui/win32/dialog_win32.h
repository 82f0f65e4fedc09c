#pragma once
// What both Win32 main dialogs share: UTF-8 <-> UTF-16 text, the templates' texts in the chosen
// language, combo items from the control tables, the About item of the system menu and the
// About box, the window icon and its painting when minimised, static text colours, the dialog's
// size on the screen (its font fitted to the work area, the pictures scaled with it) and the
// prompts (message boxes captioned with the program's name, the save-file dialog). Dialog thread
// only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_scale.h"
#include "ui/win32/win32.h"

namespace orv {

inline constexpr UINT kAboutCommand = 16;  // system-menu command of the About item
// kestrow's checkable robust-pulse-rate item (system-menu commands are multiples of 16).
inline constexpr UINT kRobustRateCommand = 32;
// kestrow's checkable heart-rate-variability item.
inline constexpr UINT kHrvCommand = 48;

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

std::string GetItemText(HWND dlg, int id);
void SetItemText(HWND dlg, int id, std::string_view utf8);

// Fills every drop-down list of the table with its '|'-separated items, in order, translated.
void FillCombos(HWND dlg, std::span<const ControlEntry> controls);

// The window's own text and its static and button children's, through Tr(): a template keeps
// the texts as written.
void TranslateWindowTexts(HWND window);

// The screen's dots per inch (the programs are system-DPI aware) and its work area.
int ScreenDpi();
RECT WorkArea();

// Picture `bitmap` scaled to `size`, or to its own size times `scale` when size is empty, drawn
// from its English form when the texts are translated and it has one, and from its double-sized
// form when scaled up; the caller deletes it. Null when the resource is missing.
HBITMAP LoadPicture(int bitmap, const UiScale& scale, PixelSize size = {});

// Registers the common controls the dialogs use (combo boxes, list view, up-down); once, before
// the first dialog.
void InitCommonControlClasses();

// Start-up of a main dialog: a separator and the About item (string kAboutStringId) appended to the
// system menu when that string is not empty, and icon kIconId as big and small window icon.
void InitMainDialog(HWND dlg);
// The About box (template 100), modal over owner.
void ShowAboutBox(HWND owner);
// WM_PAINT while minimised: the icon centred in the client area. Returns false when the
// window is not minimised, so the caller paints as usual.
bool PaintMinimised(HWND dlg);

// Answers WM_CTLCOLORSTATIC: a listed control gets its text colour on the dialog's own
// background (the brush returned); for any other the result is FALSE, the default handling.
INT_PTR StaticColor(HDC dc, HWND control, std::span<const TextColour> colors);

// The rectangle of control id in the dialog's client coordinates; the client area when the
// control is missing.
RECT ItemRect(HWND dlg, int id);

// What both main dialogs share as windows: template 102 created modeless, the message loop a
// driver without a user can run a round at a time, and the messages both answer alike (the
// About item, the icon when minimised or dragged, static text colours, the close box). A
// dialog answers the rest in Handle. Dialog thread only.
class CMainDialogWin32 {
  public:
    // A derived dialog destroys its window in its own destructor, while its handlers can run.
    virtual ~CMainDialogWin32() = default;
    CMainDialogWin32(const CMainDialogWin32&) = delete;
    CMainDialogWin32& operator=(const CMainDialogWin32&) = delete;

    // Creates and shows the dialog; false when the template cannot be loaded.
    bool Create();
    // Waits up to timeoutMs for a message or WaitHandle()'s signal and handles what came;
    // false once the dialog has ended.
    bool Pump(DWORD timeoutMs);
    // The dialog window once created, for a driver without a user.
    HWND Hwnd() const { return dlg_; }
    // Pixels of the dialog for one of the design (10 pt at 96 dots per inch).
    const UiScale& Scale() const { return scale_; }

  protected:
    explicit CMainDialogWin32(std::span<const TextColour> colors) : colors_(colors) {}
    // The dialog's own messages; FALSE for the default handling.
    virtual INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // A handle the loop waits on beside the messages (null: none), and what its signal does.
    virtual HANDLE WaitHandle() const { return nullptr; }
    virtual void OnWaitHandle() {}
    // Moves child over control frameId, inset by inset design pixels on every side.
    void PlaceOver(HWND child, int frameId, int inset) const;
    // WM_INITDIALOG's share of the shell, before the dialog's own: the template's texts
    // translated, the lists filled and the pictures (the table's bitmaps) drawn at the dialog's
    // scale.
    void InitControls(std::span<const ControlEntry> controls);

    HWND dlg_ = nullptr;
    bool ended_ = false;  // WM_QUIT came, or the dialog was destroyed

  private:
    static INT_PTR CALLBACK DlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
    void ShowPictures(std::span<const ControlEntry> controls);
    void ReleasePictures();
    std::span<const TextColour> colors_;
    UiScale scale_;
    std::vector<std::pair<HWND, HBITMAP>> pictures_;  // set on the controls, deleted with them
};

// Message boxes with the program's name as caption and one OK button; the save-file dialog.
// Texts arrive as written or translated and are shown translated.
class CWin32Prompts : public IPrompts {
  public:
    explicit CWin32Prompts(std::string caption) : caption_(Wide(caption)) {}
    void SetOwner(HWND owner) { owner_ = owner; }
    void MessageBox(const std::string& text) override;
    void MessageBoxDetail(const std::string& text, const std::string& detail) override;
    std::optional<std::string> AskSavePath(const SaveFileRequest& request) override;

  private:
    std::wstring caption_;
    HWND owner_ = nullptr;
};

}  // namespace orv
