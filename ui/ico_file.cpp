#include "ui/ico_file.h"

namespace orv {
namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Usable(const IconPicture& p) {
    return p.side >= 1 && p.side <= 256 &&
           p.argb.size() == static_cast<std::size_t>(p.side) * static_cast<std::size_t>(p.side);
}

// One entry's image: a bitmap header of twice the height (colour rows, then the mask rows),
// the BGRA rows bottom-up, then the 1-bit mask rows padded to 32 bits (set = transparent).
std::vector<std::uint8_t> Dib(const IconPicture& p) {
    std::vector<std::uint8_t> out;
    const int n = p.side;
    const int maskStride = ((n + 31) / 32) * 4;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(n));
    Put32(out, static_cast<std::uint32_t>(2 * n));
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, static_cast<std::uint32_t>(n * n * 4 + maskStride * n));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) Put32(out, p.argb[static_cast<std::size_t>(y * n + x)]);
    for (int y = n - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < n; ++x)
            if ((p.argb[static_cast<std::size_t>(y * n + x)] >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> IcoFile(const std::vector<IconPicture>& pictures) {
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<int> sides;
    for (const IconPicture& p : pictures) {
        if (!Usable(p)) continue;
        images.push_back(Dib(p));
        sides.push_back(p.side);
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A side of 256 is written as 0 in the one-byte width and height.
        out.push_back(static_cast<std::uint8_t>(sides[i] & 0xFF));
        out.push_back(static_cast<std::uint8_t>(sides[i] & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace orv
