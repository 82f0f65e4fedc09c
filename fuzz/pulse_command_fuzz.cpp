// The simulator's command parser and answers on arbitrary bytes from the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/sensor_sim/pulse_sensor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    orv::CPulseSensorSim sensor(orv::PulseSensorSettings{});
    std::vector<std::uint8_t> out;
    sensor.Receive(data, size, out);
    if (out.size() > 3 * size + 8)
        __builtin_trap();  // at most six reply bytes per two-byte command
    if (sensor.Sampling()) sensor.EmitSample(out);
    return 0;
}
