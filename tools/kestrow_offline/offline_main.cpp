// kestrow-offline: what the pulse demo would show for a recorded sample file, with the robust
// pulse-rate estimate beside it, as text, a table (--csv) and a picture (--plot).
#ifndef _WIN32
#include <QGuiApplication>
#endif
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_io.h"
#if ORV_HAVE_EDF
#include "tools/kestrow_offline/offline_edf.h"
#endif
#include "tools/kestrow_offline/offline_plot.h"
#include "tools/kestrow_offline/offline_run.h"
#include "tools/kestrow_offline/sample_reader.h"
#ifdef _WIN32
#include "platform/win32_language.h"
#else
#include "ui/qt/qt_quiet.h"
#include "ui/qt/qt_texts.h"
#endif

namespace {

// The ranges and defaults in this text are typed by hand. A changed limit in the option parsing
// below, such as 10 to 600 for --hrv-window or 50 to 760 for --rate, has to be changed here too.
constexpr const char* kUsage =
    "Usage: kestrow-offline [OPTION]... SAMPLE_FILE\n"
    "  or:  kestrow-offline --help | --version\n"
    "Runs the pulse demo's receive pipeline and analysis over a record file (one\n"
    "sample per line, 0 to 65535) and prints, per 430-sample block, the amplitude,\n"
    "the pulse rate shown and the gain step taken, every quality verdict, and beside\n"
    "them the robust pulse-rate estimate of the 1720-sample analysis window; then the\n"
    "beat list's counts and the heart-rate variability of the samples used. The file\n"
    "is read as a stream: memory stays small whatever its size (--plot, --hrv-plot\n"
    "and --edf keep the samples or beats they draw).\n"
    "\n"
    "Options:\n"
    "  --8bit           take the samples as an 8-bit sensor's\n"
    "  --16bit          take the samples as a 16-bit sensor's (by default 16-bit when\n"
    "                   any sample is above 255)\n"
    "  --no-auto-gain   do not adjust the gain (the dialog's automatic gain box cleared)\n"
    "  --no-auto-stop   do not stop at the first good quality verdict (the dialog's\n"
    "                   automatic stop box cleared)\n"
    "  --restart        after an automatic stop, start a new measurement (by default\n"
    "                   the run ends there, as sampling does in the dialog)\n"
    "  --gain N         the gain the recording started with, 0 to the maximum gain\n"
    "                   (default 3)\n"
    "  --max-gain N     the maximum gain, 0 to 255 (default 10)\n"
    "  --csv FILE       one row per block: block, end sample, time, amplitude, shown\n"
    "                   rate, gain step, verdict, robust rate, confidence (1/0)\n"
    "  --plot FILE.png  the wave with the beats found and both rates over time\n"
    "  --plot-range FROM:TO\n"
    "                   draw only the stretch of the run between FROM and TO seconds\n"
    "  --edf FILE.edf   the whole recording as EDF+: the wave in sensor units at\n"
    "                   200 Hz, each beat found as an annotation, the robust rate and\n"
    "                   its confidence once a second; the start time from the record\n"
    "                   file's name (kestrow's YYYYMMDDhhmmss) when it has one; every\n"
    "                   flagged interval of the beat list as \"flagged FLAG\" at its beat\n"
    "  --beats FILE.csv\n"
    "                   the beat list: time_s,interval_ms,flag, one row per beat, the\n"
    "                   time that of the wave's own peak to a fraction of a sample;\n"
    "                   flag normal, dropout, clipped, flat, ectopic, missed or extra\n"
    "  --rr FILE.txt    the normal-to-normal intervals, one in ms per line\n"
    "  --hrv FILE.csv   heart-rate variability per window (--hrv-window): mean NN,\n"
    "                   mean HR, SDNN, RMSSD, pNN50, SD1, SD2, from two minutes on LF,\n"
    "                   HF and LF/HF, with the intervals used and the share flagged;\n"
    "                   \"--\" where over a fifth of the intervals are flagged\n"
    "  --hrv-window S   the window of --hrv in whole seconds, 10 to 600 (default 60;\n"
    "                   300 is the standard short-term length)\n"
    "  --hrv-plot FILE.png\n"
    "                   the tachogram (every interval, the flagged ones marked) and\n"
    "                   the Poincare plot of the normal intervals\n"
    "  --rate N         the sensor's samples per second for the beat list and HRV,\n"
    "                   50 to 760 (default 200); the dialog's own figures always count\n"
    "                   200 a second, as the dialog does\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 when the run was analysed, 1 when the file is no record (a\n"
    "directory, a line that is no sample) or an output cannot be written, 2 for a bad\n"
    "command line.\n";

// Returns the exit status for a bad command line, so that a caller can report and leave in one
// statement. The message goes to standard error, which keeps it out of the text output.
int Usage(const std::string& why) {
    std::cerr << "kestrow-offline: " << why << " (see --help)\n";
    return 2;
}

// A whole decimal number from lo to hi, nothing else.
bool ParseIntIn(const char* text, int lo, int hi, int& value) {
    // from_chars takes no leading space or plus sign and reports an empty or overflowing number
    // through ec. It stops at the first other character, so for "60s" last points at the s and the
    // text is refused. value is written only on success, so a default in it survives a bad text.
    const char* end = text + std::strlen(text);
    int v = 0;
    const auto [last, ec] = std::from_chars(text, end, v);
    if (ec != std::errc() || last != end || v < lo || v > hi) return false;
    value = v;
    return true;
}

// The beat list's options: its files, its window and the sensor's rate.
struct BeatListArgs {
    // An empty path means that the output was not asked for.
    std::string beats, hrv, rr, plot;
    int windowS = static_cast<int>(orv::kHrvDefaultWindowS);
    int rateHz = 200;
};

// Takes args[i] (and its value) when it is one of the beat list's options: -1 when it is none,
// 0 when taken, 2 (having said why) for a bad value.
int BeatListOption(const std::vector<std::string>& args, int& i, BeatListArgs& into) {
    const std::string& arg = args[static_cast<size_t>(i)];
    // The last argument can have no value. It is left to the caller, whose later branch says that
    // the option needs one.
    if (static_cast<size_t>(i) + 1 >= args.size()) return -1;
    const std::string& value = args[static_cast<size_t>(i) + 1];
    // The four options that only store a path share one assignment; null means the argument is
    // none of them and the numeric options are tried next.
    std::string* path = arg == "--beats"      ? &into.beats
                        : arg == "--hrv"      ? &into.hrv
                        : arg == "--rr"       ? &into.rr
                        : arg == "--hrv-plot" ? &into.plot
                                              : nullptr;
    if (path) {
        *path = value;
    } else if (arg == "--hrv-window") {
        if (!ParseIntIn(value.c_str(), 10, 600, into.windowS))
            return Usage("bad value " + orv::QuoteForTerminal(value) +
                         " for --hrv-window (10 to 600 seconds)");
    } else if (arg == "--rate") {
        if (!ParseIntIn(value.c_str(), 50, 760, into.rateHz))
            return Usage("bad value " + orv::QuoteForTerminal(value) +
                         " for --rate (50 to 760 samples a second)");
    } else {
        return -1;
    }
    // Steps onto the value; the caller's loop then steps past it. On -1 the index is unchanged, so
    // the caller can go on testing the same argument.
    ++i;
    return 0;
}

// The beat list's files (--beats, --hrv, --rr), written as the beats come: each is opened
// before the run, so that one that cannot be written ends the tool before any output.
class BeatListFiles {
  public:
    // The stream pointers put into the options point at this object's own files_, so it must
    // outlive the run that writes through them. An empty path leaves its pointer null, which
    // COfflineHrv takes as no such output. The first file that fails to open stops the rest.
    bool Open(const std::string& beats, const std::string& hrv, const std::string& rr,
              orv::OfflineHrvOptions& into) {
        return Open(0, beats, into.beats) && Open(1, hrv, into.windows) && Open(2, rr, into.rr);
    }
    // False, having said so, when one of them could not be written to its end.
    bool Close() {
        bool ok = true;
        // The loop goes on after a failure, so that each file that went wrong is named.
        for (int k = 0; k < 3; ++k) {
            if (paths_[k].empty()) continue;
            // Closing flushes what is still buffered. A stream keeps its error state, so the one
            // test after it also catches a write that failed in the middle of the run.
            files_[k].close();
            if (!files_[k]) ok = Fail(paths_[k]);
        }
        return ok;
    }

  private:
    bool Open(int k, const std::string& path, std::ostream*& into) {
        if (path.empty()) return true;
        paths_[k] = path;
        // Binary mode keeps the line ends as written on Windows too.
        files_[k].open(orv::FsPath(path), std::ios::binary);
        if (!files_[k]) return Fail(path);
        into = &files_[k];
        return true;
    }
    static bool Fail(const std::string& path) {
        std::cerr << "kestrow-offline: cannot write " << path << "\n";
        return false;
    }

    std::string paths_[3];
    std::ofstream files_[3];
};

}  // namespace

// Works in stages: read the options, scan the input, open the beat list's files, run, then write
// the table, EDF+ and pictures from the result. Up to the end of the run an error returns at once;
// after it, errors are gathered in status so that one failed output does not cost the others.
int main(int argc, char** argv) {
    orv::PrepareConsole();
    // Help and version are answered before any option is looked at, so they work beside a bad
    // command line.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-offline", kUsage))
        return *status;
#ifdef _WIN32
    // Windows: the user's UI language, the catalogue beside the program.
    if (std::string why; !orv::UseLanguageOfUser(&why))
        std::fprintf(stderr, "kestrow-offline: no English texts (%s)\n", why.c_str());
#else
    orv::UseLanguageOfEnvironment();
#endif
    const std::vector<std::string> args = orv::Utf8Arguments(argc, argv);
    const int n = static_cast<int>(args.size());
    orv::OfflineOptions options;
    std::string path, csvPath, plotPath, edfPath;
    BeatListArgs beatList;
    orv::PlotRange range;
    // Tells a --gain that was typed from the default, which matters once the maximum is known.
    bool gainGiven = false;
    // Options and the sample file may come in any order, and a repeated option overrides the
    // earlier one. The branch for a missing value stands near the end because it is reached only
    // when the branches that need a following argument have turned the option down.
    for (int i = 1; i < n; ++i) {
        const std::string& arg = args[i];
        if (arg == "--8bit")
            options.is16Bit = 0;
        else if (arg == "--16bit")
            options.is16Bit = 1;
        else if (arg == "--no-auto-gain")
            options.autoGain = false;
        else if (arg == "--no-auto-stop")
            options.autoStop = false;
        else if (arg == "--restart")
            options.restart = true;
        else if (arg == "--gain" && i + 1 < n) {
            // Only the fixed limit is checked here. The maximum gain may still follow on the
            // command line, so the two are compared after the loop.
            if (!ParseIntIn(args[++i].c_str(), 0, orv::kOfflineGainLimit, options.gain))
                return Usage("bad value " + orv::QuoteForTerminal(args[i]) +
                             " for --gain (0 to the maximum gain)");
            gainGiven = true;
        } else if (arg == "--max-gain" && i + 1 < n) {
            if (!ParseIntIn(args[++i].c_str(), 0, orv::kOfflineGainLimit, options.maxGain))
                return Usage("bad value " + orv::QuoteForTerminal(args[i]) +
                             " for --max-gain (0 to " + std::to_string(orv::kOfflineGainLimit) +
                             ")");
        } else if (arg == "--edf" && i + 1 < n) {
            edfPath = args[++i];
        } else if (const int taken = BeatListOption(args, i, beatList); taken >= 0) {
            // Zero means that the option and its value were taken; a positive number is the exit
            // status, its message already printed.
            if (taken > 0) return taken;
        } else if ((arg == "--csv" || arg == "--plot") && i + 1 < n)
            (arg == "--csv" ? csvPath : plotPath) = args[++i];
        else if (arg == "--plot-range" && i + 1 < n) {
            // Catches text after the second number: "10:20" converts two items and passes, while
            // "10:20x" converts three and "10" only one. The limits are written as negated
            // comparisons so that a NaN, which sscanf can read, is refused as well.
            char rest = 0;
            if (std::sscanf(args[++i].c_str(), "%lf:%lf%c", &range.fromS, &range.toS, &rest) != 2 ||
                !(range.fromS >= 0) || !(range.toS > range.fromS))
                return Usage("bad value " + orv::QuoteForTerminal(args[i]) +
                             " for --plot-range (FROM:TO seconds, FROM below TO)");
        } else if (!arg.empty() && arg[0] != '-' && path.empty())
            path = arg;
        else if (i + 1 == n &&
                 (arg == "--gain" || arg == "--max-gain" || arg == "--csv" || arg == "--plot" ||
                  arg == "--plot-range" || arg == "--edf" || arg == "--beats" || arg == "--hrv" ||
                  arg == "--rr" || arg == "--hrv-plot" || arg == "--hrv-window" || arg == "--rate"))
            return Usage(arg + " needs a value");
        else
            return Usage("unexpected argument " + orv::QuoteForTerminal(arg));
    }
    if (path.empty()) return Usage("a sample file is required");
#if !ORV_HAVE_EDF
    if (!edfPath.empty()) return Usage("--edf is not available in this build");
#endif
    // With --max-gain 2 alone the default gain of 3 is lowered to 2; with --gain 3 typed beside it
    // the command line contradicts itself and is refused.
    if (options.gain > options.maxGain) {
        if (gainGiven)
            return Usage("--gain " + std::to_string(options.gain) + " is above the maximum gain " +
                         std::to_string(options.maxGain));
        options.gain = options.maxGain;  // the dialog clamps its gain into the new range
    }
    // The table and the wave picture are drawn from the blocks after the run; without them the
    // blocks need not be held.
    options.keepBlocks = !csvPath.empty() || !plotPath.empty();
    options.hrv.rateHz = beatList.rateHz;
    options.hrv.windowS = beatList.windowS;
    // The wave picture rings the flagged beats, EDF+ annotates them and the tachogram draws every
    // interval, so each of the three needs the beats after the run.
    options.hrv.keepBeats = !plotPath.empty() || !edfPath.empty() || !beatList.plot.empty();
    // The file is read twice, keeping no sample: once for what the run must know first (and to
    // refuse a bad file before anything is printed), once to run.
    orv::SampleFacts facts;
    std::string error;
    if (!orv::ScanSampleFile(path, facts, error)) {
        std::cerr << "kestrow-offline: " << error << "\n";
        return 1;
    }
    // A fresh stream that starts at the first sample again; it must outlive the reader, which
    // reads from it during the run.
    std::ifstream in;
    if (!orv::OpenSampleFile(path, in, error)) {
        std::cerr << "kestrow-offline: " << error << "\n";
        return 1;
    }
    BeatListFiles files;
    // Opening truncates a file that exists, so this waits until the sample file has passed its
    // scan. A bad input then leaves earlier results in place.
    if (!files.Open(beatList.beats, beatList.hrv, beatList.rr, options.hrv)) return 1;
    orv::CSampleReader reader(in, path);
    const orv::OfflineResult result = orv::RunOffline(
        [&reader](int& s) { return reader.Next(s) == orv::CSampleReader::Result::Sample; }, facts,
        options, std::cout);
    // The lambda returns false both at the end of the samples and on a read error, so to
    // RunOffline the two look alike. The reader's message tells them apart here, before any output
    // is built on a run cut short.
    if (!reader.Error().empty()) {
        std::cerr << "kestrow-offline: " << reader.Error() << "\n";
        return 1;
    }
    // The beat list's files are complete once the run returns, so they are closed and checked
    // first.
    int status = files.Close() ? 0 : 1;
    if (!csvPath.empty()) {
        // A failed open, write or close all leave the stream in a failed state, so the single test
        // after close covers the three.
        std::ofstream csv(orv::FsPath(csvPath), std::ios::binary);
        if (csv) orv::WriteCsv(result, csv);
        csv.close();
        if (!csv) {
            std::cerr << "kestrow-offline: cannot write " << csvPath << "\n";
            status = 1;
        }
    }
#if ORV_HAVE_EDF
    if (!edfPath.empty()) {
        // EDF+ holds the whole recording, so only this output reads every sample back.
        std::vector<int> samples;
        // No sample count is passed, unlike for the picture below: EDF+ is to hold the recording
        // beyond an automatic stop too.
        if (!orv::ReadSampleFile(path, samples, error)) {
            std::cerr << "kestrow-offline: " << error << "\n";
            status = 1;
        } else if (const orv::Status st = orv::WriteOfflineEdf(
                       edfPath, samples, result.is16Bit, orv::StartFromRecordName(path),
                       {&result.hrv.kept, options.hrv.rateHz});
                   !st) {
            std::cerr << "kestrow-offline: " << st.message() << "\n";
            status = 1;
        }
    }
#endif
    // The samples and the Qt application are set up only when a picture is wanted, so a text run
    // goes without them.
    if (!plotPath.empty() || !beatList.plot.empty()) {
#ifndef _WIN32
        // Text and pictures need a GUI application, but never a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        orv::QuietUncausedQtWarnings();
        // Lives to the end of this block, because both pictures below draw text with it.
        QGuiApplication app(argc, argv);
#endif
        std::vector<int> samples;
        // Only the samples the run used are asked for. When reading them fails WritePlot is not
        // called, so error holds the message of the step that failed.
        if (!plotPath.empty() && (!orv::ReadSampleFile(path, samples, error, result.samplesUsed) ||
                                  !orv::WritePlot(samples, result, path, plotPath, error, range))) {
            std::cerr << "kestrow-offline: " << error << "\n";
            status = 1;
        }
        // Needs no samples, only the kept beats, so it is tried even when the wave picture failed.
        if (!beatList.plot.empty() && !orv::WriteHrvPlot(result.hrv, path, beatList.plot, error)) {
            std::cerr << "kestrow-offline: " << error << "\n";
            status = 1;
        }
    }
    return status;
}
