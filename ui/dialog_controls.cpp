/*
 * Answers questions about control tables: finds an entry by id, splits a list's text and builds a
 * picture variant's resource name.
 */
#include "ui/dialog_controls.h"

namespace orv {

const ControlEntry* FindControl(std::span<const ControlEntry> controls, int id) {
    for (const ControlEntry& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::vector<std::string_view> ListEntries(const ControlEntry& list) {
    std::vector<std::string_view> entries;
    std::string_view rest = list.text;
    // The entries are views into list.text, not copies. A bar at the end adds no entry: "A||B|"
    // gives "A", "" and "B".
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        entries.push_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    return entries;
}

std::string PictureVariantName(int bitmap, bool english, bool doubled) {
    return "PIC" + std::to_string(bitmap) + (english ? "_EN" : "") + (doubled ? "_2X" : "");
}

}  // namespace orv
