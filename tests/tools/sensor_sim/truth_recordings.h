#pragma once
// Recordings with known beats, for measuring a beat detector: each scenario runs
// sensor-sim --write with --beats-out, without a port or real time, and gives a record file (as
// kestrow records, 200 samples a second) and its truth file (time_s,interval_ms,kind, in the
// same clock: record line n is at (n - 1) / 200 s). An accuracy test feeds the record file to
// kestrow-offline --beats and compares the beats it finds with ReadTruthFile's.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv {

struct TruthScenario {
    const char* name;
    std::vector<std::string> args;  // sensor-sim pulse options beside --write and --beats-out
};

// The rhythms and artefacts the detector must get right; every scenario has its seed.
inline const std::vector<TruthScenario>& TruthScenarios() {
    static const std::vector<TruthScenario> scenarios = {
        {"clean", {"--hrv-sdnn", "50", "--hrv-rmssd", "40", "--seed", "11"}},
        {"wrist", {"--realistic", "--hrv-sdnn", "40", "--hrv-rmssd", "30", "--seed", "12"}},
        {"weak16",
         {"--16bit", "--amplitude", "20", "--realistic", "--hrv-sdnn", "60", "--hrv-rmssd", "45",
          "--bpm", "58", "--seed", "13"}},
        {"ectopic",
         {"--realistic", "--hrv-sdnn", "35", "--hrv-rmssd", "30", "--ectopic-every", "25", "--seed",
          "14"}},
        {"missed",
         {"--realistic", "--hrv-sdnn", "35", "--hrv-rmssd", "30", "--missed-every", "30", "--seed",
          "15"}},
        {"dropouts",
         {"--realistic", "--hrv-sdnn", "45", "--hrv-rmssd", "35", "--dropout-every", "40",
          "--dropout-len", "3", "--seed", "16"}},
        {"flat",
         {"--realistic", "--hrv-sdnn", "45", "--hrv-rmssd", "35", "--dropout-every", "50",
          "--dropout-len", "2", "--dropout-flat", "--seed", "17"}},
        {"clipped",
         {"--realistic", "--hrv-sdnn", "45", "--hrv-rmssd", "35", "--clip-every", "35",
          "--clip-len", "4", "--seed", "18"}},
    };
    return scenarios;
}

// Runs the program with args, its stderr into errPath; returns its exit status (-1: no exit).
inline int RunProgram(const std::string& program, std::vector<std::string> args,
                      const std::string& errPath) {
    args.insert(args.begin(), program);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::FILE* err = std::freopen(errPath.c_str(), "w", stderr); !err) ::_exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TruthRecording {
    std::string record, truth;
};

// Writes the scenario's record and truth files into dir; false when the simulator fails.
inline bool WriteTruthRecording(const std::string& sim, const TruthScenario& s,
                                const std::string& dir, double seconds, TruthRecording& out) {
    out.record = dir + "/" + s.name + ".txt";
    out.truth = dir + "/" + s.name + "-beats.csv";
    std::vector<std::string> args = {"pulse",   "--duration", std::to_string(seconds),
                                     "--write", out.record,   "--beats-out",
                                     out.truth};
    args.insert(args.end(), s.args.begin(), s.args.end());
    return RunProgram(sim, args, dir + "/" + s.name + "-stderr.txt") == 0;
}

struct TruthFileRow {
    double timeS = 0;
    double intervalMs = NAN;  // NAN: the first beat's, left empty
    std::string kind;
    bool IsBeat() const { return kind == "normal" || kind == "ectopic" || kind == "missed"; }
};

// The rows of a truth file; empty when its header is not the truth file's.
inline std::vector<TruthFileRow> ReadTruthFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::vector<TruthFileRow> rows;
    if (!std::getline(in, line) || line != "time_s,interval_ms,kind") return rows;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string time, interval;
        TruthFileRow r;
        std::getline(fields, time, ',');
        std::getline(fields, interval, ',');
        std::getline(fields, r.kind);
        r.timeS = std::strtod(time.c_str(), nullptr);
        if (!interval.empty()) r.intervalMs = std::strtod(interval.c_str(), nullptr);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace orv
