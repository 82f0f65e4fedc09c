#pragma once
// What zintra-headless prints of the dialog it worked, the same lines on Linux and Windows:
// the strip's items and the shown sensor's caption and detail fields. Plain, any thread.
#include <string>
#include <vector>

namespace orv {

struct ZintraHeadlessShown {
    std::vector<std::string> items;  // the strip's texts, left to right
    std::string caption;             // the wave's group box
    std::string addr, interval, rate, gain, battery;
};

// "sensors listed: N", one indented line per item (its two lines joined by a space), then
// "shown: <caption>  address …  interval … ms  rate …  gain …  battery …", on stdout.
void PrintZintraHeadlessShown(const ZintraHeadlessShown& shown);

}  // namespace orv
