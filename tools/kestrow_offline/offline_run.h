#pragma once
// The pulse demo's receive pipeline and analysis over a recorded sample file, without a window:
// what the dialog would show for every 430-sample block and every quality verdict, and beside it
// the robust pulse-rate estimate of each analysis window. One thread; no Qt.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "pulse/analysis/gain_rules.h"
#include "pulse/estimate/robust_rate.h"
#include "tools/kestrow_offline/offline_hrv.h"

namespace orv {

inline constexpr int kOfflineRateHz = 200;
// The largest maximum gain the dialog takes from its parameters file.
inline constexpr int kOfflineGainLimit = 255;

struct OfflineOptions {
    int is16Bit = -1;               // -1: 16-bit when any sample is above 255
    bool autoGain = true;           // the automatic adjustment box
    bool autoStop = true;           // the automatic stop box
    bool restart = false;           // after an automatic stop, start again as 开始采样 would
    int gain = 3;                   // the amplification the recording started with
    int maxGain = kDefaultMaxGain;  // MAX_ZOOM
    bool keepBlocks = true;  // false: the result holds no blocks nor beats (text output only)
    OfflineHrvOptions hrv;   // the beat list's outputs
};

// One 430-sample block as the dialog saw it, with the robust estimate of the analysis window
// (the 1720 samples of the file up to the block's last one).
struct OfflineBlock {
    int block = 0;               // 1, 2, ... over the whole run
    int measurement = 1;         // 1, 2, ... with --restart
    std::int64_t endSample = 0;  // line of the block's last sample in the file, from 1
    int amplitude = 0;
    int pulseRate = 0;  // shown once the block (and its verdict) is through; 0 for none
    int gainBefore = 0;
    int gainAfter = 0;
    bool outOfRange = false;  // judged out of range, whether or not the gain could move
    int verdict = -1;         // quality check at this block: -1 none, 0 not good, 1 good
    WindowRate robust;
    double Seconds() const { return static_cast<double>(endSample) / kOfflineRateHz; }
};

struct OfflineResult {
    bool is16Bit = false;
    std::string modeLine;          // which sample width was used and why
    std::int64_t samplesUsed = 0;  // fewer than given when sampling stopped
    int pulseRateShown = 0;        // last rate the view showed; 0 for none
    int measurements = 1;
    bool stopped = false;  // an automatic stop ended the run before the file did
    std::vector<OfflineBlock> blocks;
    std::vector<std::int64_t> beats;  // file indexes (from 0) of the beats the estimate found
    OfflineHrvResult hrv;             // the beat list of the samples used and its HRV
};

// Reads one sample per line ("%d \r\n" lines, see CSampleReader), at most maxSamples of them;
// false when the file is no regular file, cannot be read or a line holds no sample.
bool ReadSampleFile(const std::string& path, std::vector<int>& samples, std::string& error,
                    std::int64_t maxSamples = INT64_MAX);

// What the run must know of all the samples before the first: how many, and the first above 255.
struct SampleFacts {
    std::int64_t count = 0;
    std::int64_t firstAbove255 = -1;  // its index from 0; -1 for none
    int valueAbove255 = 0;
};
SampleFacts FactsOf(const std::vector<int>& samples);

// Reads the whole file once for its facts, keeping no sample; false as ReadSampleFile.
bool ScanSampleFile(const std::string& path, SampleFacts& facts, std::string& error);

// The sample width to use and the first line that says which and why: the file does not tell.
bool ChooseSampleWidth(const SampleFacts& facts, int asked, std::string& line);

// The samples of a run one at a time: true with the next, false at the end.
using SampleSource = std::function<bool(int&)>;

// Runs the samples through the serial-number and start replies, the sample pipeline, the gain
// step and the quality check, as the dialog would: sampling ends at an automatic stop unless
// options.restart starts a new measurement there. Prints the mode line, one line per block and
// per verdict and a summary to out, then the beat list's counts and the HRV of the samples used.
OfflineResult RunOffline(const std::vector<int>& samples, const OfflineOptions& options,
                         std::ostream& out);
// The same over samples read one at a time, facts.count of them: memory stays bounded by the
// blocks and beats found, whatever the number of samples.
OfflineResult RunOffline(const SampleSource& next, const SampleFacts& facts,
                         const OfflineOptions& options, std::ostream& out);

// The blocks as a table with a header row: block, end sample, time in seconds, amplitude, shown
// pulse rate, gain step ("3" or "3->5"), verdict ("", "good", "not good"), robust rate (one
// decimal, empty for none) and confidence (1 or 0).
void WriteCsv(const OfflineResult& result, std::ostream& out);

}  // namespace orv
