// Icon files: the directory names each picture's size and place, and fully transparent pixels
// are set in the AND mask.
#include "ui/ico_file.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orv {
namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(IcoFile, DirectoryPointsAtEachPicture) {
    IconPicture small{16, std::vector<std::uint32_t>(16 * 16, 0xFF112233)};
    small.argb[0] = 0;  // top-left transparent
    const IconPicture large{256, std::vector<std::uint32_t>(256 * 256, 0xFF000000)};
    const IconPicture broken{8, std::vector<std::uint32_t>(3)};
    const auto ico = IcoFile({small, broken, large});

    ASSERT_GE(ico.size(), 6u + 32u);
    EXPECT_EQ(ico[2], 1);  // an icon, not a cursor
    EXPECT_EQ(ico[4], 2);  // the broken picture is left out
    EXPECT_EQ(ico[6], 16);
    EXPECT_EQ(ico[6 + 16], 0);  // 256 is written as 0
    const std::uint32_t size0 = Le32(ico, 6 + 8), at0 = Le32(ico, 6 + 12);
    const std::uint32_t size1 = Le32(ico, 22 + 8), at1 = Le32(ico, 22 + 12);
    EXPECT_EQ(at0, 38u);
    EXPECT_EQ(at1, at0 + size0);
    EXPECT_EQ(at1 + size1, ico.size());

    // The 16-pixel entry: header of double height, BGRA rows bottom-up, then the mask rows.
    EXPECT_EQ(Le32(ico, at0 + 8), 32u);
    const std::size_t colours = at0 + 40;
    EXPECT_EQ(Le32(ico, colours), 0xFF112233u);         // bottom-left pixel
    EXPECT_EQ(Le32(ico, colours + (15 * 16) * 4), 0u);  // top-left pixel
    const std::size_t maskTopRow = colours + 16 * 16 * 4 + 15 * 4;
    EXPECT_EQ(ico[maskTopRow], 0x80);
    EXPECT_EQ(ico[colours + 16 * 16 * 4], 0x00);  // bottom row opaque
}

}  // namespace
}  // namespace orv
