/*
 * Scales dialog units to pixels in integer arithmetic, with one rounding rule for all four edges.
 */
#include "ui/dialog_units.h"

#include <cstdint>

namespace orv {

// Halves the width per letter pair, rounding up: 338 / 26 = 13, (13 + 1) / 2 = 7.
int AverageLetterWidth(int widthOfAllLetters) { return (widthOfAllLetters / 26 + 1) / 2; }

int MulDivRound(int v, int mul, int div) {
    const std::int64_t product = std::int64_t{v} * mul;
    // Rounding works on magnitudes, the sign returning last: -5 * 1 / 2 gives (5 + 1) / 2 = 3, so
    // -3.
    const std::int64_t half = (div < 0 ? -std::int64_t{div} : std::int64_t{div}) / 2;
    const bool negative = (product < 0) != (div < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t q = magnitude / (div < 0 ? -std::int64_t{div} : std::int64_t{div});
    return static_cast<int>(negative ? -q : q);
}

DialogRect DialogToPixels(const DialogRect& u, const DialogBaseUnits& base) {
    return {MulDivRound(u.left, base.baseX, 4), MulDivRound(u.top, base.baseY, 8),
            MulDivRound(u.right, base.baseX, 4), MulDivRound(u.bottom, base.baseY, 8)};
}

}  // namespace orv
