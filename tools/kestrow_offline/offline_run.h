#pragma once
// The pulse demo's receive pipeline and analysis over a recorded sample file, without a window:
// what the dialog would show for every 430-sample block and every quality verdict.
// One thread; no Qt.
#include <iosfwd>
#include <string>
#include <vector>

namespace orv {

struct OfflineOptions {
    int is16Bit = -1;       // -1: 16-bit when any sample is above 255
    bool autoGain = true;   // check box 1020
    bool autoStop = true;   // check box 1012
    int gain = 3;           // the amplification the recording started with
    int maxGain = 10;       // MAX_ZOOM
};

// Reads one integer per line ("%d \r\n" lines); false when the file cannot be read or a line
// holds no number.
bool ReadSampleFile(const std::string& path, std::vector<int>& samples, std::string& error);

// Runs the samples through the serial-number and start replies, the sample pipeline, the gain
// step and the quality check; prints one line per block and per verdict to out.
// Returns the last pulse rate the view showed (0 for none).
int RunOffline(const std::vector<int>& samples, const OfflineOptions& options, std::ostream& out);

}  // namespace orv
