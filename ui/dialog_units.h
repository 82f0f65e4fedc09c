#pragma once
// Dialog units: the font-relative coordinates dialog layouts are given in. A horizontal unit
// is a quarter of the font's average character width, a vertical unit an eighth of its height.
// Plain arithmetic, any thread.

namespace orv {

struct DialogBaseUnits {
    int baseX = 0;  // average width of "A".."Z" "a".."z", in pixels
    int baseY = 0;  // character height, in pixels
};

// A rectangle as left, top, right, bottom (right and bottom exclusive).
struct DialogRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const DialogRect&) const = default;
};

// The average character width from the width of the 52 letters together, rounded to the
// nearest pixel the way dialog layouts have always rounded it.
int AverageLetterWidth(int widthOfAllLetters);

// v * mul / div rounded to the nearest integer, halves away from zero; div must not be 0.
int MulDivRound(int v, int mul, int div);

// Each coordinate converted: x * baseX / 4, y * baseY / 8, rounded.
DialogRect DialogToPixels(const DialogRect& units, const DialogBaseUnits& base);

}  // namespace orv
