#pragma once
// What both Win32 demo dialogs share: UTF-8 <-> UTF-16 text, combo items from the control
// tables, the About item of the system menu and the About box, the window icon and its painting
// when minimised, static text colours, and the prompts (message boxes captioned with the
// program's name, the save-file dialog). Dialog thread only.
#include <span>
#include <string>
#include <string_view>

#include "platform/prompts.h"
#include "ui/dialog_spec.h"
#include "ui/win32/win32.h"

namespace orv {

inline constexpr UINT kAboutCommand = 16;  // system-menu command of the About item
// kestrow's checkable robust-pulse-rate item (system-menu commands are multiples of 16).
inline constexpr UINT kRobustRateCommand = 32;
inline constexpr int kAboutDialogId = 100;
inline constexpr int kAboutStringId = 101;
inline constexpr int kMainDialogId = 102;
inline constexpr int kIconId = 128;

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

std::string GetItemText(HWND dlg, int id);
void SetItemText(HWND dlg, int id, std::string_view utf8);

// Fills every drop-down list of the table with its '|'-separated items, in order.
void FillCombos(HWND dlg, std::span<const ControlSpec> controls);

// Registers the common controls the dialogs use (combo boxes, list view, up-down); once, before
// the first dialog.
void InitCommonControlClasses();

// Start-up of a demo dialog: a separator and the About item (string 101) appended to the
// system menu when that string is not empty, and icon 128 as big and small window icon.
void InitDemoDialog(HWND dlg);
// The About box (template 100), modal over owner.
void ShowAboutBox(HWND owner);
// WM_PAINT while minimised: the icon centred in the client area. Returns false when the
// window is not minimised, so the caller paints as usual.
bool PaintMinimised(HWND dlg);

// A static control's text colour, for WM_CTLCOLORSTATIC.
struct TextColor {
    int id;
    COLORREF color;
};
// Answers WM_CTLCOLORSTATIC: a listed control gets its text colour on the dialog's own
// background (the brush returned); for any other the result is FALSE, the default handling.
INT_PTR StaticColor(HDC dc, HWND control, std::span<const TextColor> colors);

// The rectangle of control id in the dialog's client coordinates; the client area when the
// control is missing.
RECT ItemRect(HWND dlg, int id);

// Message boxes with the program's name as caption and one OK button; the save-file dialog.
class CWin32Prompts : public IPrompts {
  public:
    explicit CWin32Prompts(std::string caption) : caption_(Wide(caption)) {}
    void SetOwner(HWND owner) { owner_ = owner; }
    void MessageBox(const std::string& text) override;
    std::optional<std::string> AskSavePath(const SaveFileRequest& request) override;

  private:
    std::wstring caption_;
    HWND owner_ = nullptr;
};

}  // namespace orv
