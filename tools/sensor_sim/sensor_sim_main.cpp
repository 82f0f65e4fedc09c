// sensor-sim: a pulse sensor or a wireless receiver on a pseudo-terminal registered as COM<n>.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tools/sensor_sim/sim_options.h"
#include "tools/sensor_sim/sim_runner.h"

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "sensor-sim", orv::SimUsage())) return *status;
    orv::SimOptions options;
    std::string error;
    if (!orv::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "sensor-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(orv::SimUsage().c_str(), stdout);
        return 0;
    }
    orv::CSimRunner runner(options);
    return runner.Run();
}
