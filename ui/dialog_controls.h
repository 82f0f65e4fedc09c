#pragma once
// A dialog described as data: each control's id, kind, text and dialog-unit rectangle, and the
// About box's texts. Both front ends build their dialogs from these tables (the Qt one into
// widgets, the Win32 one into resource templates). Plain data, any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class ControlKind {
    Group,
    Label,
    Frame,
    Picture,
    DropList,
    DropCombo,
    Button,
    Edit,
    Check,
    IconList,
    Custom
};

struct ControlEntry {
    int id;  // 0 or -1 for controls the program never addresses
    ControlKind kind;
    const char* text;  // UTF-8; list items separated by '|'
    int x, y, w, h;    // dialog units
    bool hidden = false;
    bool disabled = false;
    int bitmap = 0;  // resource id of the picture a Picture (or a pictured Custom) shows
};

// The control with this id, nullptr when the table has none.
const ControlEntry* FindControl(std::span<const ControlEntry> controls, int id);
// A list's entries, in order: its text split at '|'; none for an empty text.
std::vector<std::string_view> ListEntries(const ControlEntry& list);

// Pictures come in variants beside the one the template names by its bitmap id: drawn with
// twice the pixels (for a dialog scaled past 100 %) and, for a picture with words in it, in
// English. Their resource names: "PIC131_2X", "PIC131_EN", "PIC131_EN_2X".
std::string PictureVariantName(int bitmap, bool english, bool doubled);

// A static control's text colour.
struct TextColour {
    int id;
    std::uint8_t red, green, blue;
};

// The wave view covers its placeholder frame when the dialog is built; a later size change
// insets it by this many pixels on every side.
inline constexpr int kWaveViewInsetPx = 2;

// Resource ids both programs' scripts give and both Win32 dialogs load.
inline constexpr int kAboutDialogId = 100;
inline constexpr int kAboutStringId = 101;
inline constexpr int kMainDialogId = 102;
inline constexpr int kIconId = 128;

struct AboutInfo {
    const char* menuText;  // "关于 Kestrow(&A)..."
    const char* caption;   // "关于 Kestrow"
    const char* version;   // "Kestrow 2.0.0.2 版"
    const char* note;      // one line on what the program is
};

}  // namespace orv
