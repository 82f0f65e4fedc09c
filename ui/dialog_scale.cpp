/*
 * Works out sizes for a scaled dialog in three independent parts: conversions between design and
 * device pixels, a search for the largest font that fits, and a parser for the font in a dialog
 * template. The conversions and the search share the rounding divisions below. The parser takes
 * the template's fields strictly in order through a bounds-checked reader, whose failure it tests
 * before trusting the values.
 */
#include "ui/dialog_scale.h"

#include <algorithm>

#include "ui/dialog_units.h"

namespace orv {
namespace {

constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT

// Rounds toward minus infinity, where plain division rounds toward zero: -7 / 2 gives -((7 + 1) /
// 2) = -4. b must be positive.
int FloorDiv(std::int64_t a, std::int64_t b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

int CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Little-endian reads that fail past the end instead of reading beyond it.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    std::size_t At() const { return at_; }
    std::uint16_t Word() {
        if (at_ + 2 > bytes_.size()) return Fail();
        const auto v = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t Dword() {
        // The low half gets a statement of its own because the operands of | have no fixed order
        // of evaluation.
        const std::uint32_t low = Word();
        return low | std::uint32_t{Word()} << 16;
    }
    std::uint8_t Byte() {
        if (at_ + 1 > bytes_.size()) return Fail();
        return bytes_[at_++];
    }
    // A NUL-ended UTF-16 string.
    std::u16string String() {
        std::u16string s;
        for (char16_t ch = static_cast<char16_t>(Word()); ok_ && ch != 0;
             ch = static_cast<char16_t>(Word()))
            s += ch;
        return s;
    }
    // A menu or class: none (0), an ordinal (0xFFFF and a number) or a name.
    void SkipNameOrOrdinal() {
        const std::uint16_t first = Word();
        if (first == 0xFFFF) {
            Word();
        } else if (first != 0) {
            while (ok_ && Word() != 0) {
            }
        }
    }

  private:
    std::uint8_t Fail() {
        ok_ = false;
        // Moving to the end makes every later read fail too, so callers can check Ok() once after
        // several reads.
        at_ = bytes_.size();
        return 0;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

int UiScale::ToDevice(int v) const { return MulDivRound(v, num, den); }

int UiScale::Px(int v) const {
    // At a scale of 1/3 a length of 1 rounds to 0, and the maximum brings it back to 1.
    const int px = MulDivRound(v, num, den);
    return v > 0 ? std::max(px, 1) : px;
}

// The product is taken in 64 bits so that it cannot overflow. At 3/2 an edge at 5 becomes 7 here
// and 8 in ToDeviceCeil.
int UiScale::ToDeviceFloor(int v) const { return FloorDiv(std::int64_t{v} * num, den); }
int UiScale::ToDeviceCeil(int v) const { return CeilDiv(std::int64_t{v} * num, den); }
int UiScale::ToDesignFloor(int v) const { return FloorDiv(std::int64_t{v} * den, num); }
int UiScale::ToDesignCeil(int v) const { return CeilDiv(std::int64_t{v} * den, num); }
int UiScale::ToDesign(int v) const { return MulDivRound(v, den, num); }

int FittingPointSize(int points, int dpi, PixelSize room,
                     const std::function<PixelSize(int points)>& outerSize) {
    // The smallest point size whose font reaches kSmallestFontPixels.
    const int smallest = std::min(points, CeilDiv(std::int64_t{kSmallestFontPixels} * 72, dpi));
    for (int p = points; p > smallest; --p) {
        const PixelSize size = outerSize(p);
        if (size.width <= room.width && size.height <= room.height) return p;
    }
    // Returned without being measured, so the dialog may still be larger than room.
    return smallest;
}

std::optional<TemplateFont> ReadTemplateFont(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    TemplateFont f;
    const std::uint16_t version = r.Word();
    const std::uint16_t signature = r.Word();
    const bool extended = version == 1 && signature == 0xFFFF;
    if (extended) {
        r.Dword();  // help id
        f.exStyle = r.Dword();
        f.style = r.Dword();
    } else {
        // In the plain form the two words already read are the halves of the style.
        f.style = version | std::uint32_t{signature} << 16;
        f.exStyle = r.Dword();
    }
    r.Word();  // control count
    r.Word();  // x
    r.Word();  // y
    f.widthDu = static_cast<std::int16_t>(r.Word());
    f.heightDu = static_cast<std::int16_t>(r.Word());
    r.SkipNameOrOrdinal();  // menu
    r.SkipNameOrOrdinal();  // class
    r.String();             // caption
    if (!r.Ok() || !(f.style & kSetFont)) return std::nullopt;
    // Taken before the point size is read, so that it is the offset of that field itself.
    f.pointsOffset = r.At();
    f.points = r.Word();
    if (extended) {
        f.weight = r.Word();
        f.italic = r.Byte() != 0;
        f.charset = r.Byte();
    }
    f.face = r.String();
    if (!r.Ok()) return std::nullopt;
    return f;
}

}  // namespace orv
