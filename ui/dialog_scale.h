#pragma once
// How large a Win32 dialog is drawn. Its layout follows the template's font, so the dialog
// grows with the screen's dots per inch; a font too large for the screen's work area is made
// smaller until the whole dialog fits. The pictures and the wave view, drawn in pixels for the
// template's 10 pt at 96 dots per inch, are scaled by the same factor. Plain arithmetic and a
// reader of the template's bytes, any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace orv {

// The size the pictures and the wave view are drawn for.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignPoints = 10;
// The font is never made smaller than this many pixels, about the least in which "宋体" stays
// legible.
inline constexpr int kSmallestFontPixels = 12;

// Device pixels for one pixel of the design, as a fraction.
struct UiScale {
    int num = 1;
    int den = 1;

    bool IsOne() const { return num == den; }
    bool AboveOne() const { return num > den; }
    // A position, rounded to the nearest pixel.
    int ToDevice(int designPixels) const;
    // A length, rounded, and at least 1 for a length of 1 or more.
    int Px(int designPixels) const;
    // A rectangle's edges: the left or top edge rounds down, the right or bottom one up, so the
    // converted rectangle covers the original.
    int ToDeviceFloor(int v) const;
    int ToDeviceCeil(int v) const;
    int ToDesignFloor(int v) const;
    int ToDesignCeil(int v) const;
    // Device pixels back to the design's, rounded.
    int ToDesign(int devicePixels) const;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The largest point size from `points` down at which outerSize(points) (the dialog's window,
// frame and caption included) fits `room`; the smallest allowed (kSmallestFontPixels at `dpi`,
// or `points` itself when that is smaller) when none fits.
int FittingPointSize(int points, int dpi, PixelSize room,
                     const std::function<PixelSize(int points)>& outerSize);

// What a dialog template (DLGTEMPLATE or DLGTEMPLATEEX, as windres writes them) says of its
// size and font.
struct TemplateFont {
    std::size_t pointsOffset = 0;  // where the 16-bit point size lies in the template
    int points = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
    std::u16string face;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int widthDu = 0;
    int heightDu = 0;
};

// Nothing for a template without a font (no DS_SETFONT) or one too short for what it says.
std::optional<TemplateFont> ReadTemplateFont(std::span<const std::uint8_t> bytes);

}  // namespace orv
