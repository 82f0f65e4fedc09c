/*
 * Prints the strip's item count, its items and the shown sensor's fields to stdout; an empty strip
 * still gives the count line.
 */
#include "tools/zintra_headless/headless_report.h"

#include <algorithm>
#include <cstdio>

namespace orv {

void PrintZintraHeadlessShown(const ZintraHeadlessShown& s) {
    std::printf("sensors listed: %zu\n", s.items.size());
    // Copied, because the line breaks are replaced in place and s is const.
    for (std::string item : s.items) {
        std::replace(item.begin(), item.end(), '\n', ' ');
        std::printf("  %s\n", item.c_str());
    }
    std::printf("shown: %s  address %s  interval %s ms  rate %s  gain %s  battery %s\n",
                s.caption.c_str(), s.addr.c_str(), s.interval.c_str(), s.rate.c_str(),
                s.gain.c_str(), s.battery.c_str());
}

}  // namespace orv
