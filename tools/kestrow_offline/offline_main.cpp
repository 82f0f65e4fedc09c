// kestrow-offline: what the pulse demo would show for a recorded sample file, with the robust
// pulse-rate estimate beside it, as text, a table (--csv) and a picture (--plot).
#ifndef _WIN32
#include <QGuiApplication>
#endif
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "tools/kestrow_offline/offline_plot.h"
#include "tools/kestrow_offline/offline_run.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrow-offline [--8bit|--16bit] [--no-auto-gain] [--no-auto-stop] [--restart]\n"
    "                       [--gain N] [--max-gain N] [--csv FILE] [--plot FILE.png]\n"
    "                       [--plot-range FROM:TO] <sample file>\n"
    "       kestrow-offline --help | --version\n"
    "Runs the pulse demo's receive pipeline and analysis over a record file (one\n"
    "sample per line) and prints, per 430-sample block, the amplitude, the pulse\n"
    "rate shown and the gain step taken, every quality verdict, and beside them the\n"
    "robust pulse-rate estimate of the 1720-sample analysis window.\n"
    "  --restart   after an automatic stop, start a new measurement (by default the\n"
    "              run ends there, as sampling does in the dialog)\n"
    "  --csv FILE  one row per block: block, end sample, time, amplitude, shown rate,\n"
    "              gain step, verdict, robust rate, confidence (1/0)\n"
    "  --plot FILE.png  the wave with the beats found and both rates over time\n"
    "  --plot-range FROM:TO  draw only seconds FROM to TO of the run\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    orv::PrepareConsole();
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-offline", kUsage))
        return *status;
    const std::vector<std::string> args = orv::Utf8Arguments(argc, argv);
    const int n = static_cast<int>(args.size());
    orv::OfflineOptions options;
    std::string path, csvPath, plotPath;
    orv::PlotRange range;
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
        else if ((arg == "--gain" || arg == "--max-gain") && i + 1 < n)
            (arg == "--gain" ? options.gain : options.maxGain) = std::atoi(args[++i].c_str());
        else if ((arg == "--csv" || arg == "--plot") && i + 1 < n)
            (arg == "--csv" ? csvPath : plotPath) = args[++i];
        else if (arg == "--plot-range" && i + 1 < n) {
            if (std::sscanf(args[++i].c_str(), "%lf:%lf", &range.fromS, &range.toS) != 2 ||
                range.fromS < 0 || range.toS <= range.fromS)
                return Usage();
        } else if (!arg.empty() && arg[0] != '-' && path.empty())
            path = arg;
        else
            return Usage();
    }
    if (path.empty()) return Usage();
    std::vector<int> samples;
    std::string error;
    if (!orv::ReadSampleFile(path, samples, error)) {
        std::cerr << "kestrow-offline: " << error << "\n";
        return 1;
    }
    const orv::OfflineResult result = orv::RunOffline(samples, options, std::cout);
    int status = 0;
    if (!csvPath.empty()) {
        std::ofstream csv(orv::FsPath(csvPath), std::ios::binary);
        if (csv) orv::WriteCsv(result, csv);
        csv.close();
        if (!csv) {
            std::cerr << "kestrow-offline: cannot write " << csvPath << "\n";
            status = 1;
        }
    }
    if (!plotPath.empty()) {
#ifndef _WIN32
        // Text and pictures need a GUI application, but never a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
#endif
        if (!orv::WritePlot(samples, result, path, plotPath, error, range)) {
            std::cerr << "kestrow-offline: " << error << "\n";
            status = 1;
        }
    }
    return status;
}
