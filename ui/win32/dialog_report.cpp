/*
 * Walks a dialog's window, its direct children and its system menu, and turns what they hold into
 * lines of text. DialogReport builds the list in a fixed order: title, controls in child order,
 * menu items, then screen and window measurements. AddControl picks a control's lines by its
 * window class, and Text flattens a caption to one line so that a reader can split the report by
 * lines. The dialog is queried, not changed.
 */
#include "ui/win32/dialog_report.h"

#include <cstdio>

namespace orv {
namespace {

// The window's text on one line: its line breaks written as \n.
std::string Text(HWND window) {
    // The extra character is for the terminating NUL that GetWindowTextW writes; resizing to the
    // copied length n drops it again.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int n = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    std::string line;
    for (char ch : Utf8(text)) {
        if (ch == '\n')
            line += "\\n";
        else if (ch != '\r')
            line += ch;
    }
    return line;
}

std::string Edges(const char* what, const RECT& r) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: %ld %ld %ld %ld", what, static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right),
                  static_cast<long>(r.bottom));
    return line;
}

void AddControl(HWND child, std::vector<std::string>& out) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"ComboBox") == 0) {
        // CB_GETCOUNT answers -1 (CB_ERR) on failure, and the loop then runs no round.
        const auto count = SendMessageW(child, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring item(static_cast<size_t>(SendMessageW(child, CB_GETLBTEXTLEN, i, 0)) + 1,
                              L'\0');
            const auto n =
                SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            // A failed CB_GETLBTEXT gives -1, which becomes an empty item rather than a huge size.
            item.resize(static_cast<size_t>(n > 0 ? n : 0));
            out.push_back("item: " + Utf8(item));
        }
        return;
    }
    if (lstrcmpiW(cls, L"Static") != 0 && lstrcmpiW(cls, L"Button") != 0) return;
    if (auto* bitmap =
            reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
        bitmap && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        out.push_back("picture: " + std::to_string(info.bmWidth) + "x" +
                      std::to_string(info.bmHeight));
        // A picture control ends here, so its window text is not reported as a label.
        return;
    }
    if (const std::string text = Text(child); !text.empty()) out.push_back("text: " + text);
}

}  // namespace

std::vector<std::string> DialogReport(const CMainDialogWin32& dialog,
                                      const std::vector<int>& placed) {
    HWND dlg = dialog.Hwnd();
    std::vector<std::string> out{"window title: " + Text(dlg)};
    for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        AddControl(child, out);
    // The program's own system-menu items: the system's commands are SC_* (0xF000 and up).
    if (HMENU menu = GetSystemMenu(dlg, FALSE)) {
        for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
            const UINT id = GetMenuItemID(menu, i);
            wchar_t item[128] = {};
            // Separators carry id 0 and entries that open a submenu give -1, so neither is listed.
            if (id == 0 || id >= 0xF000 || id == static_cast<UINT>(-1)) continue;
            if (GetMenuStringW(menu, static_cast<UINT>(i), item, 128, MF_BYPOSITION) > 0)
                out.push_back("menu: " + Utf8(item));
        }
    }
    out.push_back("dpi: " + std::to_string(ScreenDpi()));
    const UiScale& scale = dialog.Scale();
    // A hundred design pixels in device pixels read directly as a percentage: at a scale of 1.4
    // they are 140.
    out.push_back("scale: " + std::to_string(scale.ToDevice(100)) + "%");
    out.push_back(Edges("work area", WorkArea()));
    RECT r{};
    GetWindowRect(dlg, &r);
    out.push_back(Edges("window", r));
    for (int id : placed) {
        // An id without a control adds no line.
        if (HWND item = GetDlgItem(dlg, id); item && GetWindowRect(item, &r))
            out.push_back(Edges(("control " + std::to_string(id)).c_str(), r));
    }
    return out;
}

}  // namespace orv
