// kestrow-offline: what the pulse demo would show for a recorded sample file.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/command_line.h"
#include "tools/kestrow_offline/offline_run.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrow-offline [--8bit|--16bit] [--no-auto-gain] [--no-auto-stop]\n"
    "                       [--gain N] [--max-gain N] <sample file>\n"
    "       kestrow-offline --help | --version\n"
    "Runs the pulse demo's receive pipeline and analysis over a record file (one\n"
    "sample per line) and prints, per 430-sample block, the amplitude, the pulse\n"
    "rate shown and the gain step taken, and every quality verdict.\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "kestrow-offline", kUsage)) return *status;
    orv::OfflineOptions options;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--8bit") options.is16Bit = 0;
        else if (arg == "--16bit") options.is16Bit = 1;
        else if (arg == "--no-auto-gain") options.autoGain = false;
        else if (arg == "--no-auto-stop") options.autoStop = false;
        else if ((arg == "--gain" || arg == "--max-gain") && i + 1 < argc)
            (arg == "--gain" ? options.gain : options.maxGain) = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && path.empty()) path = arg;
        else return Usage();
    }
    if (path.empty()) return Usage();
    std::vector<int> samples;
    std::string error;
    if (!orv::ReadSampleFile(path, samples, error)) {
        std::cerr << "kestrow-offline: " << error << "\n";
        return 1;
    }
    orv::RunOffline(samples, options, std::cout);
    return 0;
}
