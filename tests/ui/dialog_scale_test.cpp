#include "ui/dialog_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(UiScale, ConvertsPositionsLengthsAndCoveringEdges) {
    struct Case {
        UiScale scale;
        int v;
        int device, px, floor, ceil, designFloor, designCeil, design;
    };
    const Case cases[] = {
        {{960, 960}, 7, 7, 7, 7, 7, 7, 7, 7},
        {{1920, 960}, 7, 14, 14, 14, 14, 3, 4, 4},
        {{1152, 960}, 7, 8, 8, 8, 9, 5, 6, 6},  // 120 %
        {{1152, 960}, 1, 1, 1, 1, 2, 0, 1, 1},
        {{1152, 960}, 16, 19, 19, 19, 20, 13, 14, 13},
        {{1152, 960}, -3, -4, -4, -4, -3, -3, -2, -3},
        {{480, 960}, 1, 1, 1, 0, 1, 2, 2, 2},  // 50 %: a one-pixel line stays one pixel
        {{1152, 960}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.scale.num) + "/" + std::to_string(c.scale.den) +
                               " of " + std::to_string(c.v);
        EXPECT_EQ(c.scale.ToDevice(c.v), c.device) << at;
        EXPECT_EQ(c.scale.Px(c.v), c.px) << at;
        EXPECT_EQ(c.scale.ToDeviceFloor(c.v), c.floor) << at;
        EXPECT_EQ(c.scale.ToDeviceCeil(c.v), c.ceil) << at;
        EXPECT_EQ(c.scale.ToDesignFloor(c.v), c.designFloor) << at;
        EXPECT_EQ(c.scale.ToDesignCeil(c.v), c.designCeil) << at;
        EXPECT_EQ(c.scale.ToDesign(c.v), c.design) << at;
    }
    EXPECT_TRUE((UiScale{1920, 1920}).IsOne());
    EXPECT_TRUE((UiScale{1920, 960}).AboveOne());
    EXPECT_FALSE((UiScale{960, 1920}).AboveOne());
}

// A dialog that grows with its font: 80 pixels per point, 40 of frame.
PixelSize Grows(int points) { return {points * 80 + 40, points * 60 + 40}; }

TEST(FittingPointSize, TheLargestThatFitsTheWorkArea) {
    struct Case {
        int points, dpi;
        PixelSize room;
        int expected;
    };
    const Case cases[] = {
        {10, 96, {1024, 768}, 10},   // fits as it is
        {10, 192, {1280, 900}, 10},  // 840 x 640
        {10, 192, {700, 900}, 8},    // 680 wide at 8 pt
        {10, 192, {1280, 500}, 7},   // 460 high at 7 pt
        {10, 192, {840, 640}, 10},   // exactly the room
        // Never below 12 pixels: 9 pt at 96 dpi, 5 pt at 192, even when nothing fits.
        {10, 96, {100, 100}, 9},
        {10, 192, {100, 100}, 5},
        {4, 192, {100, 100}, 4},  // a template already smaller stays as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittingPointSize(c.points, c.dpi, c.room, Grows), c.expected)
            << c.points << " pt at " << c.dpi << " dpi in " << c.room.width << "x" << c.room.height;
    }
}

// Little-endian template bytes.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& W(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Bytes& D(std::uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
    Bytes& S(std::u16string_view s) {
        for (char16_t ch : s) W(ch);
        return W(0);
    }
};

constexpr std::uint32_t kStyle =
    0x40 | 0x80 | 0x80000000u | 0x00C00000u;  // SETFONT, MODALFRAME, POPUP, CAPTION

TEST(ReadTemplateFont, FindsThePointSizeOfBothTemplateForms) {
    // DIALOGEX: version 1, signature 0xFFFF, help id, styles, items, x, y, cx, cy, no menu,
    // no class, a caption, then 10 pt, weight 0, not italic, GB2312 and "宋体".
    Bytes ex;
    ex.W(1).W(0xFFFF).D(0).D(0x00040000).D(kStyle).W(3).W(0).W(0).W(456).W(351);
    ex.W(0).W(0).S(u"Orvane系列");
    const std::size_t exAt = ex.b.size();
    ex.W(10).W(400).b.push_back(1);
    ex.b.push_back(0x86);
    ex.S(u"宋体");
    ex.W(0xABCD);  // the first control would follow
    const auto f = ReadTemplateFont(ex.b);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pointsOffset, exAt);
    EXPECT_EQ(f->points, 10);
    EXPECT_EQ(f->weight, 400);
    EXPECT_TRUE(f->italic);
    EXPECT_EQ(f->charset, 0x86);
    EXPECT_EQ(f->face, u"宋体");
    EXPECT_EQ(f->style, kStyle);
    EXPECT_EQ(f->exStyle, 0x00040000u);
    EXPECT_EQ(f->widthDu, 456);
    EXPECT_EQ(f->heightDu, 351);

    // DIALOG: style, extended style, items, x, y, cx, cy; a menu by ordinal and a class by name.
    Bytes plain;
    plain.D(kStyle).D(0).W(2).W(5).W(5).W(200).W(66);
    plain.W(0xFFFF).W(7).S(u"Cls").S(u"About");
    const std::size_t plainAt = plain.b.size();
    plain.W(9).S(u"MS Shell Dlg");
    const auto p = ReadTemplateFont(plain.b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pointsOffset, plainAt);
    EXPECT_EQ(p->points, 9);
    EXPECT_EQ(p->face, u"MS Shell Dlg");
    EXPECT_EQ(p->widthDu, 200);
    EXPECT_EQ(p->heightDu, 66);

    // Every shorter copy is refused rather than read past its end.
    for (std::size_t n = 0; n + 2 < ex.b.size(); ++n)
        EXPECT_FALSE(ReadTemplateFont(std::span(ex.b.data(), n))) << n << " bytes";
}

TEST(ReadTemplateFont, NothingForATemplateWithoutAFont) {
    Bytes ex;
    ex.W(1).W(0xFFFF).D(0).D(0).D(kStyle & ~0x40u).W(0).W(0).W(0).W(10).W(10).W(0).W(0).S(u"x");
    EXPECT_FALSE(ReadTemplateFont(ex.b));
}

}  // namespace
}  // namespace orv
