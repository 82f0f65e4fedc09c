#pragma once
// Windows icon files (.ico) from square pictures: each picture becomes one 32-bit entry with
// its alpha channel and the AND mask older systems still read. Plain bytes, any thread.
#include <cstdint>
#include <vector>

namespace orv {

struct IconPicture {
    int side = 0;                     // 1..256 pixels
    std::vector<std::uint32_t> argb;  // side * side pixels, rows top to bottom, 0xAARRGGBB
};

// The whole .ico file; pictures of a side outside 1..256 or with the wrong pixel count are
// left out.
std::vector<std::uint8_t> IcoFile(const std::vector<IconPicture>& pictures);

}  // namespace orv
