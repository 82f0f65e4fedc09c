// Arbitrary bytes as a dialog template: the reader says nothing or names a point size that lies
// inside the bytes, so the dialog's font can be changed in place.
#include <cstdlib>
#include <span>

#include "ui/dialog_scale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const auto font = orv::ReadTemplateFont(std::span(data, size));
    if (font && font->pointsOffset + 2 > size) std::abort();
    if (font && font->points != (data[font->pointsOffset] | data[font->pointsOffset + 1] << 8))
        std::abort();
    return 0;
}
