// sensor-sim: a pulse sensor or a wireless receiver on a pseudo-terminal registered as COM<n>.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tools/sensor_sim/pulse_sensor.h"
#include "tools/sensor_sim/rr_list.h"
#include "tools/sensor_sim/sim_options.h"
#include "tools/sensor_sim/sim_runner.h"
#include "tools/sensor_sim/truth_file.h"

namespace {

// --rr-file: read and checked before anything is written or opened.
bool LoadIntervals(orv::SimOptions& options) {
    if (options.rrFile.empty()) return true;
    auto list = std::make_shared<std::vector<double>>();
    std::string error;
    if (!orv::LoadRrList(options.rrFile, *list, error)) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.c_str());
        return false;
    }
    // Handed over only after a full load, so a failed one leaves the options as they were.
    options.pulse.wave.beats.rrMs = std::move(list);
    return true;
}

// --write: the samples the sensor would send once started, as the dialog records them.
int WriteRecording(const orv::SimOptions& options) {
    orv::CSampleReplay replay;
    if (!options.replayFile.empty() && !replay.Load(options.replayFile)) {
        std::fprintf(stderr, "sensor-sim: cannot read %s\n", options.replayFile.c_str());
        return 1;
    }
    // replay is declared before the sensor and so outlives it; a null pointer stands for no replay
    // file.
    orv::CPulseSensorSim sensor(options.pulse, options.replayFile.empty() ? nullptr : &replay);
    std::vector<std::uint8_t> bytes;
    const std::uint8_t start[2] = {0x20, '2'};
    // Any reply lands in bytes, which the loop clears before the first sample, so none of it
    // reaches the recording.
    sensor.Receive(start, 2, bytes);
    orv::CTruthFile truth;
    std::string error;
    if (!options.beatsOut.empty() && !truth.Open(options.beatsOut, error)) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.c_str());
        return 1;
    }
    // Opened after the replay and truth files, so a failure with either leaves an existing
    // recording untouched.
    std::FILE* out = std::fopen(options.writeFile.c_str(), "wb");
    if (!out) {
        std::perror(options.writeFile.c_str());
        return 1;
    }
    const double seconds = options.durationS > 0 ? options.durationS : 60.0;
    // 60 s at 200 samples per second gives 12000 lines; a fraction of a sample is dropped.
    const auto count = static_cast<long>(seconds * sensor.RateHz());
    std::vector<orv::TruthRow> rows;
    for (long i = 0; i < count; ++i) {
        bytes.clear();
        std::fprintf(out, "%d \r\n", sensor.EmitSample(bytes));
        sensor.TakeTruth(rows);
        truth.Write(rows);
    }
    // ferror has to be asked while the stream is open. fclose runs in either case and can itself
    // fail, as it writes out what is still buffered.
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::perror(options.writeFile.c_str());
        return 1;
    }
    if (!truth.Close(error)) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "sensor-sim", orv::SimUsage()))
        return *status;
    orv::SimOptions options;
    std::string error;
    if (!orv::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "sensor-sim: %s (see --help)\n", error.c_str());
        // Status 2 marks bad arguments; a file that cannot be read or written gives 1.
        return 2;
    }
    if (options.help) {
        std::fputs(orv::SimUsage().c_str(), stdout);
        return 0;
    }
    if (!LoadIntervals(options)) return 1;
    // --write ends here without a CSimRunner. The intervals are loaded before it, so a recording
    // can use them too.
    if (!options.writeFile.empty()) return WriteRecording(options);
    orv::CSimRunner runner(options);
    return runner.Run();
}
