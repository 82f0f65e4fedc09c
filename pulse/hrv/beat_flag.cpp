/*
 * Turns a verdict into the fixed lower-case word used for it in files; a value that matches no
 * enumerator leaves the switch and reads as "normal".
 */
#include "pulse/hrv/beat_flag.h"

namespace orv {

std::string_view FlagName(BeatFlag flag) {
    switch (flag) {
        case BeatFlag::Normal:
            return "normal";
        case BeatFlag::Dropout:
            return "dropout";
        case BeatFlag::Clipped:
            return "clipped";
        case BeatFlag::Flat:
            return "flat";
        case BeatFlag::Ectopic:
            return "ectopic";
        case BeatFlag::Missed:
            return "missed";
        case BeatFlag::Extra:
            return "extra";
    }
    return "normal";
}

}  // namespace orv
